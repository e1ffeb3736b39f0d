#include "fuzz/harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "vnotebook/board.h"
#include "vnotebook/key_script.h"
#include "vnotebook/profiles.h"
#include "vnotebook/script_host.h"

namespace fuzz {

namespace {

// Removes everything in dir, whatever a run left there (files it made read-only too).
void empty(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(entry.path(), ec);
    }
}

// Where the scratch directory goes: a memory file system where the system has one, since
// every run creates and deletes files and a disk file system searches its inode tables for
// each new file (most of a run's time there), else the temporary directory.
std::filesystem::path scratch_parent() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

// Made on first use and removed with everything in it when the process ends.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (scratch_parent() / "fuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("cannot make the scratch directory");
        path_ = pattern;
    }
    ~ScratchDirectory() {
        empty(path_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratch() {
    static const ScratchDirectory dir;
    return dir.path();
}

vnotebook::KeyScript script_or_none(const std::string& keys) {
    try {
        return vnotebook::parse_key_script(keys);
    } catch (const vnotebook::BadInput&) {
        return {};
    }
}

// Works in dir for its lifetime: the fuzzer itself reads its corpus by relative paths.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

// One address space for every run of the process, reset before each: mapping and backing a
// fresh one would cost more than most runs.
pc::Memory& memory() {
    static pc::Memory memory;
    memory.reset();
    return memory;
}

}  // namespace

std::unique_ptr<vnotebook::Machine> machine(std::string_view profile) {
    static std::map<std::string, vnotebook::MachineImage, std::less<>> images;
    auto it = images.find(profile);
    if (it == images.end())
        it = images.emplace(std::string(profile), vnotebook::profile_image(profile)).first;
    return vnotebook::Machine::in_memory(it->second);
}

std::string scratch_path(const std::string& name) {
    return (scratch() / name).string();
}

void fresh_directory() {
    empty(scratch());
}

void put_file(const std::string& name, std::string_view bytes) {
    std::ofstream file(scratch_path(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) fail("cannot write an input file");
}

Outcome run(vnotebook::Machine& machine, pc::ProgramEntry entry, std::string_view name,
            const RunPlan& plan) {
    std::vector<std::string> words{std::string(name)};
    words.insert(words.end(), plan.args.begin(), plan.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Outcome outcome;
    outcome.before = machine.area();
    if (plan.properties) outcome.properties_before = machine.properties();
    std::istringstream in(plan.input);
    std::ostringstream out, err, console;
    {
        WorkingDirectory cwd(scratch());
        vnotebook::Board board(machine);
        vnotebook::ScriptHost host(script_or_none(plan.keys), {in, out, err}, &console);
        pc::Pc pc(board, host, memory());
        if (plan.prepare_memory) plan.prepare_memory(pc.memory());
        outcome.status = pc::run_program(pc, entry, static_cast<int>(words.size()), argv.data());
    }
    outcome.after = machine.area();
    if (plan.properties) outcome.properties_after = machine.properties();
    outcome.console = console.str();
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::vector<std::string> lines(std::string_view input, size_t max_words, size_t max_length) {
    std::vector<std::string> words;
    while (words.size() < max_words && !input.empty()) {
        const size_t end = input.find('\n');
        words.emplace_back(input.substr(0, std::min({end, max_length, input.size()})));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return words;
}

RunPlan command_line_plan(std::string_view input, size_t max_lines, size_t max_length) {
    std::vector<std::string> words = lines(input, max_lines, max_length);
    RunPlan plan;
    if (!words.empty()) {
        plan.keys = words.front();
        words.erase(words.begin());
    }
    plan.args = std::move(words);
    return plan;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
