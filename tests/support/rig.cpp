/*
 * Runs a program's entry in this process against a machine held in memory and keeps what the run
 * leaves. The setters store keys and input in Impl; run connects them to string streams, a trace
 * and a screen recorder, then puts the screen, frames and trace back into Impl. The readers look
 * only at those results, while machine, input and directory carry over to the next run.
 */
#include "tests/support/rig.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "pc/trace.h"
#include "vnotebook/board.h"
#include "vnotebook/key_script.h"
#include "vnotebook/screen_recorder.h"
#include "vnotebook/script_host.h"

namespace rig {

namespace {

std::string make_temp_dir() {
    // mkdtemp replaces the X's in place, so the pattern is a writable string and comes back as the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "rig.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return pattern;
}

// Runs in dir for its lifetime and goes back to where it was.
class WorkingDirectory {
  public:
    // The old path is saved before the body moves. The working directory belongs to the whole
    // process, so runs in parallel threads would disturb each other.
    explicit WorkingDirectory(const std::string& dir) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }

  private:
    std::filesystem::path previous_;
};

// The frames of a transcript in order.
std::vector<Frame> parse_frames(const std::string& transcript) {
    std::vector<Frame> frames;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("--- screen ")) {
            frames.push_back({line, {}});
        } else if (!frames.empty()) {
            // Lines before the first header belong to no frame and are dropped.
            frames.back().rows.push_back(line);
        }
    }
    return frames;
}

}  // namespace

bool Frame::shows(std::string_view text) const {
    // Each row is searched by itself, so text that runs on into the next row is not found.
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

struct Rig::Impl {
    std::unique_ptr<vnotebook::Machine> machine;
    vnotebook::KeyScript script;
    std::string input;
    std::string dir = make_temp_dir();
    pc::Screen screen;
    std::string transcript;
    std::vector<Frame> frames;
    std::string trace;
};

Rig::Rig(std::string_view profile) : impl_(std::make_unique<Impl>()) {
    impl_->machine = vnotebook::Machine::in_memory(profile);
}

Rig::~Rig() {
    std::error_code ec;
    std::filesystem::remove_all(impl_->dir, ec);
}

vnotebook::Machine& Rig::machine() {
    return *impl_->machine;
}

void Rig::poke(uint8_t offset, std::string_view bytes) {
    machine().write_area(offset,
                         std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Rig::area_text(uint8_t offset, size_t n) const {
    const auto area = impl_->machine->area();
    return std::string(reinterpret_cast<const char*>(area.data()) + offset, n);
}

void Rig::keys(std::string_view script) {
    // Parsed before the assignment, so a bad token leaves the earlier script in place.
    impl_->script = vnotebook::parse_key_script(script);
}

void Rig::input(std::string_view text) {
    impl_->input = text;
}

const std::string& Rig::dir() const {
    return impl_->dir;
}

RunResult Rig::run(pc::ProgramEntry entry, std::string_view name,
                   const std::vector<std::string>& args) {
    std::vector<std::string> words{std::string(name)};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must be complete first: growing it later
    // could move them. One argument gives argc 2 and three entries, the last the null that ends
    // argv.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pc::StringIn in(impl_->input);
    pc::StringOut out, err, console, frames, trace_text;
    RunResult result;
    {
        // These objects live in a block of their own, so they are gone, and the old directory is
        // back, before the streams are read below.
        pc::Trace trace(trace_text);
        vnotebook::Board board(*impl_->machine, &trace);
        vnotebook::ScriptHost host(std::exchange(impl_->script, {}), {in, out, err}, &console);
        vnotebook::ScreenRecorder recorder(host, frames);
        board.set_bell([&recorder] { recorder.bell(); });
        WorkingDirectory cwd(impl_->dir);
        pc::Pc pc(board, recorder);
        result.status = pc::run_program(pc, entry, static_cast<int>(words.size()), argv.data());
        impl_->screen = pc.screen();
    }
    result.console = console.str();
    result.out = out.str();
    result.err = err.str();
    impl_->transcript = frames.str();
    impl_->frames = parse_frames(impl_->transcript);
    impl_->trace = trace_text.str();
    return result;
}

const pc::Screen& Rig::screen() const {
    return impl_->screen;
}

std::string Rig::row(int r) const {
    std::string s = text(r, 0, pc::Screen::kCols);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Rig::text(int r, int c, int n) const {
    // A span may end exactly at the right edge: with 80 columns, c 75 and n 5 pass, c 76 and n 5
    // throw.
    if (r < 0 || r >= pc::Screen::kRows || c < 0 || n < 0 || c + n > pc::Screen::kCols)
        throw std::out_of_range("rig: text outside the screen");
    std::string s;
    for (int i = 0; i < n; ++i) {
        const uint8_t ch = impl_->screen.cell(r, c + i).ch;
        s += static_cast<char>(ch == 0 ? ' ' : ch);  // a NUL cell shows as a blank
    }
    return s;
}

std::string Rig::transcript() const {
    return impl_->transcript;
}

std::string Rig::trace() const {
    return impl_->trace;
}

Frame Rig::frame(int n) const {
    if (n >= 0 && n < frame_count()) return impl_->frames[n];
    return {"", std::vector<std::string>(pc::Screen::kRows)};
}

int Rig::frame_count() const {
    return static_cast<int>(impl_->frames.size());
}

int Rig::find_frame(std::string_view text, int from) const {
    // To find the next match, pass the last result plus 1; a start past the last frame gives -1.
    for (int n = std::max(from, 0); n < frame_count(); ++n) {
        if (impl_->frames[n].shows(text)) return n;
    }
    return -1;
}

std::vector<std::string> Rig::events(std::string_view what) const {
    std::vector<std::string> found;
    std::istringstream in(impl_->trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(what) == std::string::npos) continue;
        // The last " (x" counts, as the event's own text may hold one. In "beep (x3)" it is at 4,
        // stoul reads "3)" from 7 and stops at the bracket, and the line goes in three times,
        // suffix included.
        const size_t repeat = line.rfind(" (x");
        const bool collapsed = repeat != std::string::npos && line.back() == ')';
        found.insert(found.end(), collapsed ? std::stoul(line.substr(repeat + 3)) : 1, line);
    }
    return found;
}

}  // namespace rig
