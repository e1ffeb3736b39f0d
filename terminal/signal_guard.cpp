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

struct GuardedSignal {
    int number;
    const char* line;  // said on the terminal once it is put back
};
constexpr std::array<GuardedSignal, 5> kGuardedSignals = {{
    {SIGINT, "vnotebook: the program was interrupted (SIGINT)\n"},
    {SIGTERM, "vnotebook: the program was interrupted (SIGTERM)\n"},
    {SIGHUP, "vnotebook: the program was interrupted (SIGHUP)\n"},
    {SIGQUIT, "vnotebook: the program was interrupted (SIGQUIT)\n"},
    {SIGABRT, "vnotebook: the program was interrupted (SIGABRT)\n"},
}};

struct Picture {
    char text[SignalGuard::kPictureBytes]{};
    size_t length = 0;
};

// Everything the handler touches is prepared beforehand in static storage. The picture is
// written into the copy the handler does not read, then made current by one atomic store.
struct GuardState {
    int fd = -1;  // the terminal curses runs on
    termios shell_modes{};
    char reset[512]{};
    size_t reset_length = 0;
    Picture pictures[2];
    volatile sig_atomic_t current_picture = 0;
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

// A UTF-8 byte inside a character, not its first.
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

void write_all(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(guard.fd, data, length);
        if (n <= 0) return;  // a hung-up terminal takes nothing more
        data += n;
        length -= static_cast<size_t>(n);
    }
}

extern "C" void restore_and_reraise(int sig) {
    write_all(guard.reset, guard.reset_length);
    tcsetattr(guard.fd, TCSADRAIN, &guard.shell_modes);
    const Picture& picture = guard.pictures[guard.current_picture];
    write_all(picture.text, picture.length);
    for (const GuardedSignal& s : kGuardedSignals)
        if (s.number == sig) write_all(s.line, std::strlen(s.line));
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

SignalGuard::SignalGuard(int fd) {
    guard.fd = fd;
    tcgetattr(fd, &guard.shell_modes);
    guard.reset_length = 0;
    guard.pictures[guard.current_picture].length = 0;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    // While one signal puts the terminal back, another waits rather than start again.
    for (const GuardedSignal& s : kGuardedSignals) sigaddset(&action.sa_mask, s.number);
    for (size_t i = 0; i < kGuardedSignals.size(); ++i) {
        struct sigaction& before = guard.previous[i];
        sigaction(kGuardedSignals[i].number, nullptr, &before);
        guard.installed[i] = before.sa_handler != SIG_IGN;  // an ignored signal stays ignored
        if (guard.installed[i]) sigaction(kGuardedSignals[i].number, &action, nullptr);
    }
}

void SignalGuard::arm() {
    // Attributes off, cursor visible, keypad back to normal, off the alternate screen.
    guard.reset_length = 0;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) append_capability(cap);
}

void SignalGuard::leave_behind(std::string_view text) {
    const sig_atomic_t next = 1 - guard.current_picture;
    Picture& picture = guard.pictures[next];
    if (text.size() > sizeof picture.text) {
        text.remove_prefix(text.size() - sizeof picture.text);
        while (!text.empty() && is_continuation(text.front())) text.remove_prefix(1);
    }
    picture.length = text.size();
    std::memcpy(picture.text, text.data(), picture.length);
    guard.current_picture = next;
}

SignalGuard::~SignalGuard() {
    for (size_t i = 0; i < kGuardedSignals.size(); ++i)
        if (guard.installed[i]) sigaction(kGuardedSignals[i].number, &guard.previous[i], nullptr);
}

}  // namespace terminal
