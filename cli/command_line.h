// The command line of `vnotebook`: a table of commands and their arguments, read the way the
// command has always read them (CLI11's rules, texts and help layout, kept to the letter:
// scripts and the manual page rely on them), without building a parser object per argument
// at every start.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class ArgumentKind {
    flag,        // --json, --json=false
    value,       // --profile NAME, --profile=NAME
    positional,  // KEY ...
};

struct Argument {
    ArgumentKind kind;
    std::string_view name;  // "--json", "--profile", or a positional's "KEY"
    std::string_view help;
    std::string_view type_name = "TEXT";  // shown after the name: "--profile NAME"
    std::string_view shown_default = {};  // shown as "--profile NAME=default"
    // A positional's number of values: at least min (while fewer, it takes the next word
    // first), at most max; many takes every word left and splits a "[a,b]" list.
    int min = 1, max = 1;
    bool many = false;
    bool required = false;
    char short_name = 0;  // -h
};

constexpr int kUnlimited = 1 << 29;

struct Command {
    std::string_view name;
    std::string_view description;
    std::span<const Argument> arguments;
};

struct CommandLine {
    enum class Outcome { run, help, version, bad_input };
    Outcome outcome = Outcome::run;
    // The command to run, or whose help was asked for (none: the help of the whole command).
    const Command* command = nullptr;
    std::string error;  // bad_input: one line
    // Each of the command's arguments as given, in the table's order.
    std::vector<std::vector<std::string>> given;

    bool flag(std::string_view name) const;
    std::string value(std::string_view name, std::string fallback = {}) const;
    const std::vector<std::string>& values(std::string_view name) const;
};

// argv without the program's name. A name that is not a command is the caller's to refuse
// before this is asked: the rules would only say that a command is required.
CommandLine read_command_line(std::span<const Command> commands, std::span<const char* const> args);

// "Usage: PROGRAM COMMAND ..." with every argument described.
std::string command_help(const Command& command, std::string_view program);

}  // namespace cli
