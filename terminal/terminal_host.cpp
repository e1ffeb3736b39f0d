#include "terminal/terminal_host.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/screen.h"
#include "pc/text_stream.h"
#include "terminal/capabilities.h"
#include "terminal/curses_library.h"
#include "terminal/key_map.h"
#include "terminal/screen_painter.h"
#include "terminal/screen_text.h"
#include "terminal/signal_guard.h"
#include "terminal/text_on_terminal.h"

namespace terminal {

namespace {

constexpr int kEscapeDelayMs = 25;  // an Escape on its own arrives at once
constexpr char32_t kEscape = 0x1B;

struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;

// What one read from the terminal gave.
struct Input {
    enum Kind { none, key, resized, ignored } kind = none;
    uint16_t code = 0;
};

Input as_input(std::optional<uint16_t> code) {
    return code ? Input{Input::key, *code} : Input{Input::ignored};
}

// The screen's characters: all that a picture left behind as text shows of it.
using ScreenChars = std::array<uint8_t, pc::Screen::kRows * pc::Screen::kCols>;

ScreenChars chars_of(const pc::Screen& screen) {
    ScreenChars chars;
    for (int r = 0; r < pc::Screen::kRows; ++r)
        for (int c = 0; c < pc::Screen::kCols; ++c)
            chars[r * pc::Screen::kCols + c] = screen.cell(r, c).ch;
    return chars;
}

// The person's terminal. With tty, standard output goes elsewhere: the screen is shown and the
// keys are read on tty, and console text goes to standard output as plain text, as it does
// whenever standard output is not a terminal.
class TerminalHost final : public pc::Host {
  public:
    TerminalHost(bool utf8, File tty) : utf8_(utf8), tty_(std::move(tty)), painter_(utf8) {}
    ~TerminalHost() override { stop_curses(); }

    std::vector<uint16_t> type_ahead() override { return {}; }
    std::optional<uint16_t> poll_key() override;
    std::optional<uint16_t> wait_key(const pc::Screen& screen) override;
    void screen_mode_entered() override;
    void console_text(std::string_view text) override;
    void bell() override;
    void program_exit(const pc::Screen& screen, int status) override;

    pc::TextIn& in() override { return pc::standard_input(); }
    pc::TextOut& out() override { return pc::standard_output(); }
    pc::TextOut& err() override { return pc::standard_error(); }

  private:
    bool start_curses();
    void stop_curses();
    void paint(const pc::Screen& screen);
    void keep_picture(const pc::Screen& screen);
    Input read(bool wait);
    Input after_escape();
    int terminal_fd() const { return tty_ ? fileno(tty_.get()) : STDOUT_FILENO; }
    std::string left_behind(const pc::Screen& screen, bool picture_goes_away) const;
    void to_terminal(std::string_view text);

    bool utf8_;
    File tty_;
    bool screen_used_ = false;  // the program set up the screen (not only waited for a key)
    std::string held_text_;     // streamed text that came while a key wait showed the screen
    std::string open_line_;     // the streamed line the terminal's cursor stands in
    ScreenPainter painter_;
    std::optional<SignalGuard> guard_;
    SCREEN* curses_ = nullptr;
    bool picture_goes_away_ = false;  // giving the terminal back leaves the alternate screen
    std::optional<uint64_t> painted_version_;
    // What the guard's picture was made from; made again only once it changed.
    bool picture_current_ = false;
    ScreenChars pictured_{};
};

bool TerminalHost::start_curses() {
    if (curses_) return true;
    std::fflush(stdout);
    guard_.emplace(terminal_fd());
    const Curses& c = loaded_curses();
    curses_ = tty_ ? c.newterm(nullptr, tty_.get(), tty_.get()) : c.newterm(nullptr, stdout, stdin);
    if (!curses_) {
        guard_.reset();
        return false;
    }
    guard_->arm();
    picture_goes_away_ = !capability("rmcup").empty();
    picture_current_ = false;
    c.cbreak();  // Ctrl-C still interrupts
    c.noecho();
    c.nonl();
    c.intrflush(*c.stdscr, FALSE);
    c.keypad(*c.stdscr, TRUE);
    c.meta(*c.stdscr, TRUE);
    c.set_escdelay(kEscapeDelayMs);
    painter_.start(tty_ ? tty_.get() : stdout);
    painted_version_.reset();
    return true;
}

void TerminalHost::stop_curses() {
    if (!curses_) return;
    const Curses& c = loaded_curses();
    c.endwin();
    c.delscreen(curses_);
    curses_ = nullptr;
    guard_.reset();
}

void TerminalHost::paint(const pc::Screen& screen) {
    if (painted_version_ == screen.version()) return;
    painter_.paint(screen);
    painted_version_ = screen.version();
    if (guard_) keep_picture(screen);
}

// A change of colours or of the cursor alone leaves the picture as it was.
void TerminalHost::keep_picture(const pc::Screen& screen) {
    const ScreenChars chars = chars_of(screen);
    if (picture_current_ && chars == pictured_) return;
    guard_->leave_behind(left_behind(screen, picture_goes_away_));
    pictured_ = chars;
    picture_current_ = true;
}

Input TerminalHost::read(bool wait) {
    const Curses& lib = loaded_curses();
    lib.wtimeout(*lib.stdscr, wait ? -1 : 0);
    wint_t c = 0;
    errno = 0;
    switch (lib.wget_wch(*lib.stdscr, &c)) {
        case KEY_CODE_YES:
            if (c == KEY_RESIZE) return {Input::resized};
            return as_input(bios_code_for_function_key(static_cast<int>(c)));
        case OK:
            if (c == kEscape) return after_escape();
            return as_input(bios_code_for_character(static_cast<char32_t>(c)));
        default:
            if (wait && errno == EINTR) return {Input::ignored};
            return {Input::none};
    }
}

// Terminals send Alt with a letter as Escape followed at once by the letter; anything else
// that is already there is put back to be read on its own.
Input TerminalHost::after_escape() {
    const Curses& lib = loaded_curses();
    lib.wtimeout(*lib.stdscr, 0);
    wint_t c = 0;
    const int got = lib.wget_wch(*lib.stdscr, &c);
    if (got == OK) {
        if (const auto alt = bios_code_for_alt(static_cast<char32_t>(c))) return {Input::key, *alt};
        lib.unget_wch(static_cast<wchar_t>(c));
    } else if (got == KEY_CODE_YES) {
        lib.ungetch(static_cast<int>(c));
    }
    return {Input::key, pc::keys::kEsc};
}

std::optional<uint16_t> TerminalHost::poll_key() {
    if (!curses_) return std::nullopt;  // streaming: keys wait in the line until asked for
    for (;;) {
        const Input in = read(false);
        if (in.kind == Input::key && !painter_.too_small()) return in.code;
        if (in.kind == Input::none) return std::nullopt;
        if (in.kind == Input::resized) {
            painter_.invalidate();
            painted_version_.reset();
        }
    }
}

std::optional<uint16_t> TerminalHost::wait_key(const pc::Screen& screen) {
    if (const auto key = poll_key()) return key;
    // A program that waits for a key is interactive even if it never set up the screen.
    if (!start_curses()) return std::nullopt;
    for (;;) {
        paint(screen);
        const Input in = read(true);
        switch (in.kind) {
            case Input::none: return std::nullopt;
            case Input::resized:
                painter_.invalidate();
                painted_version_.reset();
                break;
            case Input::key:
                // Keys are not taken while nobody can see what they would do.
                if (!painter_.too_small()) return in.code;
                break;
            case Input::ignored: break;
        }
    }
}

void TerminalHost::screen_mode_entered() {
    screen_used_ = true;
    held_text_.clear();
    picture_current_ = false;
    start_curses();
}

void TerminalHost::to_terminal(std::string_view text) {
    if (tty_) {
        std::fwrite(text.data(), 1, text.size(), tty_.get());
        std::fflush(tty_.get());
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void TerminalHost::console_text(std::string_view text) {
    if (tty_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    if (screen_used_) return;  // the screen shows it
    const std::string shown = pc::cp437::stream_text(text, utf8_);
    if (curses_) {
        held_text_ += shown;
        picture_current_ = false;
        return;
    }
    to_terminal(shown);
    const size_t end = shown.find_last_of("\r\n");
    open_line_ = end == std::string::npos ? open_line_ + shown : shown.substr(end + 1);
}

void TerminalHost::bell() {
    if (curses_)
        loaded_curses().beep();
    else
        to_terminal("\a");
}

// What stays on the terminal once curses has given it back, at exit or on a signal: the last
// picture, as the program's own screen would have stayed; a program that only streamed text
// continues its text where it was. Terminals differ in where leaving the picture puts the
// cursor, so the open line is written again from its start.
std::string TerminalHost::left_behind(const pc::Screen& screen, bool picture_goes_away) const {
    // On the controlling terminal nothing streamed: the picture is all the person has seen.
    if (tty_) return picture_goes_away ? screen_text(screen, utf8_) : std::string();
    std::string text;
    if (picture_goes_away && !open_line_.empty()) text += '\r' + open_line_;
    if (!screen_used_) {
        text += held_text_;
    } else if (picture_goes_away) {
        if (!open_line_.empty()) text += '\n';
        text += screen_text(screen, utf8_);
    }
    return text;
}

void TerminalHost::program_exit(const pc::Screen& screen, int) {
    const bool picture_goes_away = curses_ && picture_goes_away_;
    stop_curses();
    std::fflush(stdout);
    to_terminal(left_behind(screen, picture_goes_away));
    held_text_.clear();
}

}  // namespace

std::unique_ptr<pc::Host> open_terminal_host(std::string& why_not) {
    why_not.clear();
    if (!isatty(STDIN_FILENO)) return nullptr;
    File tty;
    if (!isatty(STDOUT_FILENO)) {
        tty.reset(std::fopen("/dev/tty", "r+"));
        if (!tty) return nullptr;
    }
    const bool utf8 = locale_is_utf8();
    why_not = why_screen_cannot_show(tty ? fileno(tty.get()) : STDOUT_FILENO);
    if (!why_not.empty()) return nullptr;
    return std::make_unique<TerminalHost>(utf8, std::move(tty));
}

}  // namespace terminal
