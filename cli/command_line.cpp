/*
 * Turns the words after the program's name into a CommandLine and lays out a command's help from
 * the same argument table. Reader works in two stages: parse() hands the words to options and
 * positionals and records them, then the checks judge that record in a fixed order. A verdict
 * reached at any depth is thrown as a Stop and caught in read(), so callers see an outcome and not
 * that exception. Commands are numbered from 1 inside Reader, 0 being the whole command; the
 * result's accessors look values up by the argument's name in the table.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace cli {
namespace {

// Option 0 of the whole command and of each command under it, so a table needs no --help entry and
// its own arguments start at option 1.
constexpr Argument kHelp{.kind = ArgumentKind::flag,
                         .name = "--help",
                         .help = "Print this help message and exit",
                         .short_name = 'h'};
// Option 1 of the whole command. run_checks() recognizes it by its address, so option() must go on
// returning this very object and not a copy.
constexpr Argument kVersion{
    .kind = ArgumentKind::flag, .name = "--version", .help = "the package's version"};

// A flag's value, as it has always been read: true, on, yes, enable, a positive number, or
// one letter of them; false for their opposites; nothing else.
bool read_flag(std::string text, bool& out) {
    // The comma stores the answer in out and returns true for "readable". Where false is returned,
    // out keeps its old value, so callers set it beforehand.
    if (text == "true" || text == "false") return out = text == "true", true;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.size() == 1) {
        const char c = text[0];
        if (c >= '1' && c <= '9') return out = true, true;
        if (c == '0' || c == 'f' || c == 'n' || c == '-') return out = false, true;
        if (c == 't' || c == 'y' || c == '+') return out = true, true;
        return false;
    }
    if (text == "on" || text == "yes" || text == "enable") return out = true, true;
    if (text == "off" || text == "no" || text == "disable") return out = false, true;
    // A number, leading blanks and trailing rest ignored; past 64 bits only its sign counts.
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older ERANGE has to be cleared first. "12abc"
    // reads as 12 and is true, "-3" and "00" are false, and a text without a number leaves end at
    // start and is refused.
    errno = 0;
    const long long n = std::strtoll(start, &end, 10);
    if (end == start) return false;
    out = errno == ERANGE ? text[0] != '-' : n > 0;
    return true;
}

// What a word on the command line is.
enum class Word { positional_mark, subcommand, long_option, short_option, terminator, none };

bool starts_name(char c) {
    return c != '-' && c != '!' && c != ' ' && c != '\n';
}

// "--profile=NAME" has its '=' at 9, so the name is the 7 characters from 2 on. Only the first '='
// splits: "--profile=a=b" has the value "a=b".
bool split_long(const std::string& word, std::string& name, std::string& value) {
    if (word.size() <= 2 || !word.starts_with("--") || !starts_name(word[2])) return false;
    const size_t eq = word.find('=');
    name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    value = eq == std::string::npos ? "" : word.substr(eq + 1);
    return true;
}

// The name is one character: "-hx" gives "h" and the rest "x". A lone "-" is too short and
// "--json" fails on its second dash, so neither is a short option.
bool split_short(const std::string& word, std::string& name, std::string& rest) {
    if (word.size() <= 1 || word[0] != '-' || !starts_name(word[1])) return false;
    name = word.substr(1, 1);
    rest = word.substr(2);
    return true;
}

// Carries a finished result out of parse(), which can be several calls deep, or out of a check.
// Only read() catches it, so refuse() may be called only beneath read().
struct Stop {
    CommandLine result;
};

[[noreturn]] void refuse(std::string message) {
    CommandLine r;
    r.outcome = CommandLine::Outcome::bad_input;
    r.error = std::move(message);
    throw Stop{std::move(r)};
}

// The whole command (0, whose options are --help and --version) and each command under it
// (1...), each with --help first. Words are taken from the back of a reversed list; what no
// argument takes is kept, with the marks "--" passed over, to be refused at the end. The
// values given and the words left are kept in one list each, in the order they came, so a
// run builds nothing per command it does not use.
class Reader {
  public:
    // There is one counter more than there are commands, as index 0 is the whole command. With the
    // words stored last first, the next one is words_.back(), and taking it or putting one back
    // shifts nothing.
    Reader(std::span<const Command> commands, std::span<const char* const> args)
        : commands_(commands), parsed_(commands.size() + 1) {
        for (auto at = args.rbegin(); at != args.rend(); ++at) words_.emplace_back(*at);
    }

    // The order of the checks decides which answer wins: --version or an unreadable flag before
    // --help, --help before a missing command or argument, and these before words nobody took. A
    // value option with nothing after it is refused earlier still, inside parse().
    CommandLine read() {
        try {
            parse(0);
            run_checks();
            check_help();
            check_required();
            check_extras();
        } catch (Stop& stop) {
            return std::move(stop.result);
        }
        CommandLine r;
        // check_required() has refused selected_ == 0, so the index is valid. The pointer goes
        // into the caller's table, which must outlive the result.
        r.command = &commands_[selected_ - 1];
        // One list per table argument, empty when it was not given; --help is option 0 and has no
        // list, hence the option - 1 below. The texts are moved out of given_, so read() can be
        // called only once.
        r.given.resize(r.command->arguments.size());
        for (Given& g : given_)
            if (g.app == selected_ && g.option != 0)
                r.given[g.option - 1].push_back(std::move(g.text));
        return r;
    }

  private:
    struct Given {
        size_t app, option;
        std::string text;
    };
    struct Left {
        size_t app;
        Word word;
        std::string text;
    };

    static bool top(size_t a) { return a == 0; }

    // Must agree with the numbering in option(): a command with three arguments has options 0 to
    // 3, the last being arguments[2].
    size_t options(size_t a) const { return top(a) ? 2 : 1 + commands_[a - 1].arguments.size(); }
    const Argument& option(size_t a, size_t o) const {
        if (o == 0) return kHelp;
        return top(a) ? kVersion : commands_[a - 1].arguments[o - 1];
    }

    std::vector<std::string> values(size_t a, size_t o) const {
        std::vector<std::string> got;
        for (const Given& g : given_)
            if (g.app == a && g.option == o) got.push_back(g.text);
        return got;
    }
    size_t count(size_t a, size_t o) const {
        return static_cast<size_t>(std::ranges::count_if(
            given_, [&](const Given& g) { return g.app == a && g.option == o; }));
    }

    // A command not run yet (or any, when used ones count too), by name.
    size_t find_command(const std::string& name, bool skip_used) const {
        // Returns the index plus one, which leaves 0 to mean that there is no such command.
        for (size_t i = 0; i < commands_.size(); ++i)
            if (commands_[i].name == name && (!skip_used || parsed_[i + 1] == 0)) return i + 1;
        return 0;
    }

    // A command's name, while none has been chosen (a command has none under it).
    bool names_command(const std::string& word) const {
        return selected_ == 0 && find_command(word, true) != 0;
    }

    // Command names are tested before options. A dash followed by a digit, as in "-5", is no
    // option and goes to the positionals. "++" ends a command, so it is a plain word at the top.
    Word recognize(size_t a, const std::string& word) const {
        std::string name, rest;
        if (word == "--") return Word::positional_mark;
        if (names_command(word)) return Word::subcommand;
        if (split_long(word, name, rest)) return Word::long_option;
        if (split_short(word, name, rest))
            return std::isdigit(static_cast<unsigned char>(name[0])) ? Word::none
                                                                     : Word::short_option;
        if (word == "++" && !top(a)) return Word::terminator;
        return Word::none;
    }

    // Appends a value; a list's "[a,b]" is its items.
    void add_value(size_t a, size_t o, std::string value) {
        // The closing bracket is cut off first, so the last item ends where the string does:
        // "[a,b" gives items at 1 and 3, and at = 5 ends the loop. Empty items are dropped, so
        // "[]" adds nothing. Each item goes through add_value() again, which opens "[[a]]" too.
        if (option(a, o).many && value.size() >= 2 && value.front() == '[' && value.back() == ']') {
            value.pop_back();
            for (size_t at = 1; at <= value.size();) {
                size_t comma = value.find(',', at);
                if (comma == std::string::npos) comma = value.size();
                if (comma > at) add_value(a, o, value.substr(at, comma - at));
                at = comma + 1;
            }
            return;
        }
        given_.push_back({a, o, std::move(value)});
    }

    // Values still missing from positionals short of their least number (the required ones
    // only, or all).
    size_t positionals_short(size_t a, bool required_only) const {
        // Each positional is counted by itself: surplus values of one do not make up for another's
        // shortfall.
        size_t n = 0;
        for (size_t o = 0; o < options(a); ++o) {
            const Argument& arg = option(a, o);
            if (arg.kind != ArgumentKind::positional || (required_only && !arg.required)) continue;
            const size_t least = static_cast<size_t>(arg.min), got = count(a, o);
            if (got < least) n += least - got;
        }
        return n;
    }

    // Ends when the words run out or a word closes this command; the parse() above then goes on
    // with what is left in words_. positional_only belongs to this one call and is not passed up.
    void parse(size_t a) {
        ++parsed_[a];
        bool positional_only = false;
        while (!words_.empty())
            if (!parse_word(a, positional_only)) break;
    }

    // False when the word is left for the command above.
    bool parse_word(size_t a, bool& positional_only) {
        const Word word = positional_only ? Word::none : recognize(a, words_.back());
        switch (word) {
            case Word::positional_mark:
                // Under a command whose positionals all have their least number, the mark closes
                // the command and is not recorded. Otherwise the words after it are read as
                // values, even those with dashes, and the mark is kept for check_extras() to list
                // beside a refused word.
                words_.pop_back();
                positional_only = true;
                if (positionals_short(a, false) == 0 && !top(a)) return false;
                left_.push_back({a, word, "--"});
                return true;
            case Word::terminator: words_.pop_back(); return false;
            case Word::subcommand: return parse_command(a);
            case Word::long_option:
            case Word::short_option: parse_option(a, word); return true;
            case Word::none: return parse_positional(a);
        }
        return true;
    }

    bool parse_command(size_t a) {
        // Once a command is chosen no word is classed as a subcommand, so under a command this
        // serves only one that parse_positional() read after a "--". A missing required value
        // takes the word first; otherwise it stays in words_ for the call above.
        if (positionals_short(a, true) > 0) return parse_positional(a);
        if (!top(a)) return false;
        const size_t command = find_command(words_.back(), true);
        words_.pop_back();
        // Must be set before the nested parse(): with it still 0, a value that equals another
        // command's name could be taken for that command and end this one.
        selected_ = command;
        parse(command);
        return true;
    }

    bool parse_positional(size_t a) {
        const std::string word = words_.back();
        // Table order decides. With two positionals of one value each, "10" fills the first and
        // "4142" the second. One that takes many accepts every word that reaches it, so it must
        // come last in a table.
        for (size_t o = 0; o < options(a); ++o) {
            const Argument& arg = option(a, o);
            if (arg.kind == ArgumentKind::positional &&
                (count(a, o) < static_cast<size_t>(arg.min) || arg.many)) {
                words_.pop_back();
                add_value(a, o, word);
                return true;
            }
        }
        // A command's name where the whole command takes only words: that command is read
        // (and not counted as the one chosen); under a command, it is left for the top.
        if (const size_t command = find_command(word, false); command != 0 && selected_ == 0) {
            if (!top(a)) return false;
            words_.pop_back();
            parse(command);
            return true;
        }
        words_.pop_back();
        // Kept and not refused at once, so that a --help or --version later on the line still
        // wins.
        left_.push_back({a, Word::none, word});
        return true;
    }

    void parse_option(size_t a, Word word) {
        const std::string current = words_.back();
        words_.pop_back();
        std::string name, value, rest;
        if (word == Word::long_option)
            split_long(current, name, value);
        else
            split_short(current, name, rest);
        size_t o = 0;
        // Running off the end leaves o == options(a), the sign of an unknown option. Only this
        // command's own options are searched, not those of the whole command.
        for (; o < options(a); ++o) {
            const Argument& arg = option(a, o);
            if (arg.kind == ArgumentKind::positional) continue;
            if (word == Word::long_option ? arg.name.substr(2) == name
                                          : arg.short_name != 0 && name[0] == arg.short_name)
                break;
        }
        if (o == options(a)) {
            left_.push_back({a, word, current});
            return;
        }
        const Argument& arg = option(a, o);
        if (arg.kind == ArgumentKind::flag) {
            // A bare flag is stored as "true"; run_checks() judges the text later. A flag does not
            // take the next word, so in `--json false` the "false" goes to the positionals.
            add_value(a, o, value.empty() || value == "{}" ? "true" : value);
        } else if (!value.empty()) {
            add_value(a, o, value);
        } else if (!words_.empty()) {
            // The next word is taken whatever it looks like: `--profile --json` makes "--json" the
            // value.
            std::string next = std::move(words_.back());
            words_.pop_back();
            add_value(a, o, std::move(next));
        } else {
            refuse(std::string(arg.name) + ": 1 required " + std::string(arg.type_name) +
                   " missing");
        }
        // Bundled short flags are read one a round: after the h of "-hx", "-x" goes back as the
        // next word.
        if (!rest.empty()) words_.push_back("-" + rest);
    }

    // Each option given: a flag's last value must read as one; a value or a positional
    // within its most.
    void run_checks() const {
        for (size_t a = 0; a < parsed_.size(); ++a) {
            // Starts at 1 because --help counts by its presence alone, in check_help(). The whole
            // command is checked first, so --version wins over an unreadable flag of a command.
            for (size_t o = 1; o < options(a); ++o) {
                const std::vector<std::string> got = values(a, o);
                if (got.empty()) continue;
                const Argument& arg = option(a, o);
                if (arg.kind != ArgumentKind::flag) {
                    const size_t most = static_cast<size_t>(std::max(arg.max, 1));
                    if (got.size() > most)
                        refuse(std::string(arg.name) + ": At Most " + std::to_string(most) +
                               " required but received " + std::to_string(got.size()));
                    continue;
                }
                bool on = false;
                // The last value wins: `--json --json=false` is off. CommandLine::flag() reads
                // that same value, so after this check it meets no unreadable one.
                if (!read_flag(got.back(), on)) {
                    std::string all;
                    for (const std::string& g : got) all += (all.empty() ? "" : ",") + g;
                    refuse("Could not convert: " + std::string(arg.name) + " = " + all);
                }
                if (&arg == &kVersion && on) {
                    CommandLine r;
                    r.outcome = CommandLine::Outcome::version;
                    throw Stop{std::move(r)};
                }
            }
        }
    }

    // --help of the whole command, or of the chosen one (not of one read but not chosen).
    void check_help() const {
        if (count(0, 0) == 0 && (selected_ == 0 || count(selected_, 0) == 0)) return;
        CommandLine r;
        r.outcome = CommandLine::Outcome::help;
        r.command = selected_ != 0 ? &commands_[selected_ - 1] : nullptr;
        throw Stop{std::move(r)};
    }

    void check_required() const {
        if (selected_ == 0) refuse("A subcommand is required");
        for (size_t a = 1; a < parsed_.size(); ++a) {
            if (parsed_[a] == 0) continue;
            for (size_t o = 1; o < options(a); ++o)
                if (option(a, o).required && count(a, o) == 0)
                    refuse(std::string(option(a, o).name) + " is required");
        }
    }

    // What no argument took, newest first, as it has always been listed.
    void check_extras() const {
        for (size_t a = 0; a < parsed_.size(); ++a) {
            // A "--" alone is no error, but it is listed and counted with a refused word: if "--"
            // and then "42" are left over, the text is "42 --", in the plural.
            if (std::ranges::none_of(left_, [a](const Left& l) {
                    return l.app == a && l.word != Word::positional_mark;
                }))
                continue;
            std::string words;
            size_t n = 0;
            for (auto l = left_.rbegin(); l != left_.rend(); ++l)
                if (l->app == a) words += (n++ == 0 ? "" : " ") + l->text;
            refuse(std::string(n > 1 ? "The following arguments were not expected: "
                                     : "The following argument was not expected: ") +
                   words);
        }
    }

    std::span<const Command> commands_;
    std::vector<std::string> words_;  // the rest of the command line, last word first
    std::vector<Given> given_;
    std::vector<Left> left_;
    std::vector<int> parsed_;  // times each was read
    size_t selected_ = 0;      // the command chosen
};

// "  NAME" padded to the column, then the description.
void help_row(std::string& out, const std::string& name, std::string_view description) {
    constexpr size_t kColumn = 36;
    const std::string shown = "  " + name;
    out += shown;
    // A name that reaches column 36, its two blanks included, gets its description on the next
    // line, starting at that same column.
    if (shown.size() < kColumn) out.append(kColumn - shown.size(), ' ');
    if (!description.empty()) {
        if (shown.size() >= kColumn) out.append("\n").append(kColumn, ' ');
        out += description;
    }
    out += '\n';
}

// Gives "-h,--help" for a flag with a short name and "--profile NAME=default" for a value whose
// type name is NAME. Flags return early, having no value to describe.
std::string described_name(const Argument& a) {
    std::string name = a.short_name ? std::string("-") + a.short_name + "," : "";
    name += a.name;
    if (a.kind == ArgumentKind::flag) return name;
    name.append(" ").append(a.type_name);
    if (!a.shown_default.empty()) name.append("=").append(a.shown_default);
    if (a.max == kUnlimited) name += " ...";
    if (a.required) name += " REQUIRED";
    return name;
}

// Without a limit the name reads "KEY..."; with a limit above 1 it shows the least number, as
// "KEY(2x)" for min 2. Brackets mark what is not required.
std::string usage_name(const Argument& a) {
    std::string name(a.name);
    if (a.max == kUnlimited)
        name += "...";
    else if (a.max > 1)
        name.append("(").append(std::to_string(a.min)).append("x)");
    return a.required ? name : "[" + name + "]";
}

}  // namespace

bool CommandLine::flag(std::string_view name) const {
    bool on = false;
    const std::vector<std::string>& got = values(name);
    return !got.empty() && read_flag(got.back(), on) && on;
}

std::string CommandLine::value(std::string_view name, std::string fallback) const {
    const std::vector<std::string>& got = values(name);
    return got.empty() ? fallback : got.back();
}

// For outcome run only: command must be set, and given is filled by read() for that outcome alone.
// The name includes its dashes. An unknown name gives the static empty list, so the reference
// stays valid after the call.
const std::vector<std::string>& CommandLine::values(std::string_view name) const {
    static const std::vector<std::string> kNone;
    for (size_t i = 0; i < command->arguments.size(); ++i)
        if (command->arguments[i].name == name) return given[i];
    return kNone;
}

CommandLine read_command_line(std::span<const Command> commands,
                              std::span<const char* const> args) {
    return Reader(commands, args).read();
}

// The usage line grows as the arguments are walked, while their rows gather in two strings, so a
// table may mix positionals and options and still print as two sections.
std::string command_help(const Command& command, std::string_view program) {
    std::string text(command.description);
    text.append("\nUsage: ").append(program).append(" ").append(command.name).append(" [OPTIONS]");
    std::string positionals, options;
    help_row(options, described_name(kHelp), kHelp.help);
    for (const Argument& a : command.arguments) {
        if (a.kind == ArgumentKind::positional) {
            text.append(" ").append(usage_name(a));
            help_row(positionals, described_name(a), a.help);
        } else {
            help_row(options, described_name(a), a.help);
        }
    }
    text += '\n';
    if (!positionals.empty()) text.append("\nPositionals:\n").append(positionals);
    return text.append("\nOptions:\n").append(options).append("\n");
}

}  // namespace cli
