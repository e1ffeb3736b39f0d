// While the terminal shows the screen, a signal that ends the program (interrupt, termination,
// hang-up, quit, abort) must not leave it in raw mode on the alternate screen: the handler
// puts it back with async-signal-safe calls only, leaves the last picture on the terminal as
// text with a line saying the program was interrupted, then lets the signal end the process
// as it would have.
#pragma once

#include <string_view>

namespace terminal {

class SignalGuard {
  public:
    // Made before curses starts on the terminal at fd, so it keeps the shell's terminal
    // settings and curses finds the signals already taken care of.
    explicit SignalGuard(int fd);
    // Once curses has loaded the terminal description: the strings that undo its modes.
    void arm();
    // What to leave on the terminal after its modes are undone: the last picture as text.
    void leave_behind(std::string_view text);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

}  // namespace terminal
