// A virtual notebook in memory for in-process tests: build it from a profile, give it keys,
// run a tool's entry, then look at the screen, the area, the trace, the console text and the
// exit status.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "vnotebook/machine.h"

namespace rig {

struct RunResult {
    int status = 0;
    std::string console;  // text written through the console (LF line ends)
    std::string out;      // the program's standard output stream
    std::string err;      // the program's standard error stream
};

class Rig {
  public:
    explicit Rig(std::string_view profile = "default");
    ~Rig();

    vnotebook::Machine& machine();
    void set(std::string_view key, std::string_view value) { machine().set(key, value); }

    // A key script in VNOTEBOOK_KEYS syntax (throws vnotebook::BadInput on a bad token), for
    // the next run only.
    void keys(std::string_view script);
    // What the program reads from standard input (kaldor).
    void input(std::string_view text);
    // Working directory for files the tool reads and writes; a fresh temporary one by default.
    const std::string& dir() const;

    // Runs entry with argv = {name, args...} in dir(); one Pc per run. The run's trace and
    // screen frames are always kept; a run without keys ends at its first key wait (125).
    RunResult run(pc::ProgramEntry entry, std::string_view name,
                  const std::vector<std::string>& args = {});

    // The last run's final screen.
    const pc::Screen& screen() const;
    // Row r of the final screen: characters as bytes (code page 437), trailing blanks trimmed.
    std::string row(int r) const;
    // The text at row r from column c, n cells, untrimmed.
    std::string text(int r, int c, int n) const;
    // The screen frames of the last run, in VNOTEBOOK_SCREEN format, and the trace.
    std::string transcript() const;
    std::string trace() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rig
