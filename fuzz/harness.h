// What every fuzz target shares: a fast run of a tool's entry on an in-memory machine (no
// trace, no screen frames) in one address space reset before each run, in a scratch working
// directory that is emptied before each run, and the cutting of an input into the words and
// files a run is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "vnotebook/key_script.h"
#include "vnotebook/machine.h"

namespace fuzz {

struct Outcome {
    int status = 0;
    std::string console;  // text written through the console
    std::string out;
    std::string err;
    vnotebook::Area before{};  // the area when the run began
    vnotebook::Area after{};   // and when it ended
    // Whether the machine's properties at the end differ from those when the run began; filled
    // only when the plan asks for it (RunPlan::properties).
    bool properties_changed = false;
};

struct RunPlan {
    std::vector<std::string> args = {};  // after the program name
    std::string keys = {};               // a key script; a bad one runs with no keys
    // The keys already parsed, used instead of keys: a target whose script is fixed parses it
    // once per process rather than once per run.
    const vnotebook::KeyScript* script = nullptr;
    std::string input = {};  // standard input
    // Called after the firmware laid out the ROM and before the program starts.
    std::function<void(pc::Memory&)> prepare_memory = {};
    bool properties = false;  // the outcome tells whether the machine's properties changed
};

// Hands a machine of machine() back to the harness, which keeps it for a later call.
struct GiveBack {
    void operator()(vnotebook::Machine* machine) const;
};
using HeldMachine = std::unique_ptr<vnotebook::Machine, GiveBack>;

// An in-memory machine of a built-in profile, as a new one would be; the profile is read once
// per process. The machine may be one given back before, made as new again.
HeldMachine machine(std::string_view profile = "default");

// Runs entry on machine with the scratch directory as its working directory (which is not
// emptied: the caller puts the run's files there first, after fresh_directory()), and goes
// back to the working directory the fuzzer was started in.
Outcome run(vnotebook::Machine& machine, pc::ProgramEntry entry, std::string_view name,
            const RunPlan& plan);

// Empties the scratch directory.
void fresh_directory();
// A file for the scratch directory: its path ('/' between directories) and its bytes, which
// the caller holds (most are an input's, and copying them cost as much as writing them).
struct ScratchFile {
    std::string path;
    std::string_view bytes;
};
// Makes the scratch directory hold these files and nothing else, each with its bytes and mode
// 0644, as fresh_directory() and put_file() would. A file already there is written again in
// place: making and removing the files of every input was most of a short run's time in the
// kernel.
void exact_files(std::initializer_list<ScratchFile> files);
// The path of name in the scratch directory.
std::string scratch_path(const std::string& name);
// Writes a file into the scratch directory.
void put_file(const std::string& name, std::string_view bytes);

// The input as text cut at line feeds; at most max_words words of at most max_length bytes.
std::vector<std::string> lines(std::string_view input, size_t max_words, size_t max_length);

// A command-line run from the input: line 1 is the key script, every further line one
// argument (see lines() for the bounds).
RunPlan command_line_plan(std::string_view input, size_t max_lines, size_t max_length);

// A violated property of the code under test: print it and abort, which the fuzzer reports.
[[noreturn]] void fail(const char* what);

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
