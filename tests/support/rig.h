// A virtual notebook in memory for in-process tests: build it from a profile, give it keys,
// run a tool's entry, then look at the screen, the area, the trace, the console text and the
// exit status.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "vnotebook/machine.h"

namespace rig {

// One frame of a screen transcript.
struct Frame {
    std::string header;             // "--- screen N wait|exit cursor ROW,COL SHAPE"
    std::vector<std::string> rows;  // the 25 rows, trailing blanks trimmed
    // Whether some row holds text.
    bool shows(std::string_view text) const;
};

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
    // Bytes of the area from offset on: written, and read as text.
    void poke(uint8_t offset, std::string_view bytes);
    std::string area_text(uint8_t offset, size_t n) const;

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

    // Frame n of the last run, 0 being the first ("--- screen 1 ..."); past the last one, an
    // empty header over 25 empty rows.
    Frame frame(int n) const;
    int frame_count() const;
    // The first frame from `from` on that shows text, or -1.
    int find_frame(std::string_view text, int from = 0) const;

    // The trace lines of the last run that hold what, a collapsed run of identical events
    // ("... (xN)") given N times.
    std::vector<std::string> events(std::string_view what) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A test body run as a program: set body, then run(body_entry, ...).
inline std::function<void(pc::Pc&)> body;
inline int body_entry(pc::Pc& pc, int, char**) {
    body(pc);
    return 0;
}

}  // namespace rig
