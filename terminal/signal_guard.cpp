#include "terminal/signal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "terminal/capabilities.h"

namespace terminal {

namespace {

constexpr std::array kGuardedSignals = {SIGINT, SIGTERM};

// Everything the handler touches is prepared beforehand in static storage.
struct GuardState {
    int fd = -1;  // the terminal curses runs on
    termios shell_modes{};
    char reset[512]{};
    size_t reset_length = 0;
    struct sigaction previous[kGuardedSignals.size()]{};
    bool installed[kGuardedSignals.size()]{};
};
GuardState guard;

void append_capability(const char* name) {
    const std::string s = capability(name);
    if (guard.reset_length + s.size() > sizeof guard.reset) return;
    std::memcpy(guard.reset + guard.reset_length, s.data(), s.size());
    guard.reset_length += s.size();
}

extern "C" void restore_and_reraise(int sig) {
    if (guard.reset_length > 0) {
        [[maybe_unused]] ssize_t n = write(guard.fd, guard.reset, guard.reset_length);
    }
    tcsetattr(guard.fd, TCSADRAIN, &guard.shell_modes);
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

SignalGuard::SignalGuard(int fd) {
    guard.fd = fd;
    tcgetattr(fd, &guard.shell_modes);
    guard.reset_length = 0;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kGuardedSignals.size(); ++i) {
        struct sigaction& before = guard.previous[i];
        sigaction(kGuardedSignals[i], nullptr, &before);
        guard.installed[i] = before.sa_handler != SIG_IGN;  // an ignored signal stays ignored
        if (guard.installed[i]) sigaction(kGuardedSignals[i], &action, nullptr);
    }
}

void SignalGuard::arm() {
    // Attributes off, cursor visible, keypad back to normal, off the alternate screen.
    guard.reset_length = 0;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) append_capability(cap);
}

SignalGuard::~SignalGuard() {
    for (size_t i = 0; i < kGuardedSignals.size(); ++i)
        if (guard.installed[i]) sigaction(kGuardedSignals[i], &guard.previous[i], nullptr);
}

}  // namespace terminal
