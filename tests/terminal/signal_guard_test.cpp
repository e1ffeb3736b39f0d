#include "terminal/signal_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using terminal::SignalGuard;

// What a guard over a pipe writes when SIGTERM ends a child that left text behind.
std::string written_at_termination(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        SignalGuard guard(fds[1]);
        guard.leave_behind(text);
        raise(SIGTERM);
        _exit(0);  // not reached: the signal ends the child
    }
    close(fds[1]);
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    return written;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// A picture longer than the guard holds keeps its end, where the screen and the cursor are,
// from the first byte of a character.
TEST(SignalGuard, ALongPictureKeepsItsEndFromACharactersStart) {
    constexpr size_t kKept = SignalGuard::kPictureBytes;
    const std::string line = "vnotebook: the program was interrupted (SIGTERM)\n";
    const std::string ascii = std::string(kKept, 'a') + "THE END\n";
    const std::string box = repeated("\u2550", kKept);      // three bytes each
    const std::string accents = repeated("\u00e9", kKept);  // two bytes each
    struct Row {
        const char* what;
        std::string text, kept;
    };
    const Row rows[] = {
        {"short", "PROBE MENU\ncount 1\n", "PROBE MENU\ncount 1\n"},
        {"exactly full", std::string(kKept, 'x'), std::string(kKept, 'x')},
        {"ascii", "first line\n" + ascii, ascii.substr(ascii.size() - kKept)},
        {"cut inside a character", "x" + box, box.substr(box.size() - kKept / 3 * 3)},
        {"cut between characters", "x" + accents, accents.substr(accents.size() - kKept)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(written_at_termination(r.text), r.kept + line);
    }
}

}  // namespace
