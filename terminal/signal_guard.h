// While the terminal shows the screen, a signal that ends the program (interrupt, termination,
// hang-up, quit, abort) must not leave it in raw mode on the alternate screen: the handler
// puts it back with async-signal-safe calls only, leaves the last picture on the terminal as
// text with a line saying the program was interrupted, then lets the signal end the process
// as it would have.
#pragma once

#include <cstddef>
#include <string_view>

namespace terminal {

class SignalGuard {
  public:
    // Made before curses starts on the terminal at fd, so it keeps the shell's terminal
    // settings and curses finds the signals already taken care of.
    explicit SignalGuard(int fd);
    // Once curses has loaded the terminal description: the strings that undo its modes.
    void arm();
    // What to leave on the terminal after its modes are undone: the last picture as text. Of
    // a longer text the end is kept (the screen, nearest the cursor), cut where a character
    // starts.
    void leave_behind(std::string_view text);
    // 25 rows of 80 glyphs of up to three UTF-8 bytes, their line ends and a streamed line.
    static constexpr size_t kPictureBytes = 8192;
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

}  // namespace terminal
