// Whole tool processes for the crash and load tests: started with an environment and a
// working directory, killed at a chosen moment, or waited for under a time limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace faults {

struct Launch {
    std::string binary;
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE, added to this process's environment
    std::string dir;               // working directory
};

class Process {
  public:
    explicit Process(const Launch& l) {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Only async-signal-safe calls would be strictly right here; the test process is
            // single-threaded when it forks, so the plain ones are safe in practice.
            if (chdir(l.dir.c_str()) != 0) _exit(126);
            for (const auto& e : l.env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(l.binary.c_str())};
            for (const auto& a : l.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void kill() { ::kill(pid_, SIGKILL); }

    // The exit status, -SIGNAL when killed, nullopt when the limit ran out first (the process
    // is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            }
            if (std::chrono::steady_clock::now() > end) {
                kill();
                waitpid(pid_, nullptr, 0);
                reaped_ = true;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace faults
