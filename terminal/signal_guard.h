// While the terminal shows the screen, an interrupt or termination signal must not leave it
// in raw mode on the alternate screen: the handler puts it back with async-signal-safe calls
// only, then lets the signal end the process as it would have.
#pragma once

namespace terminal {

class SignalGuard {
  public:
    // Made before curses starts on the terminal at fd, so it keeps the shell's terminal
    // settings and curses finds the signals already taken care of.
    explicit SignalGuard(int fd);
    // Once curses has loaded the terminal description: the strings that undo its modes.
    void arm();
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

}  // namespace terminal
