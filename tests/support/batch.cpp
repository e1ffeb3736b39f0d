/*
 * Starts a program as a child process, collects what it writes and bounds how long it may take.
 * batch::run stores the input in an unnamed file, opens a pipe for each output stream and hands
 * the descriptors to Child, which forks and executes the program in a process group of its own. It
 * then closes its copies of the writing ends, reads both pipes until they end or the deadline
 * passes, and finally reaps the child. One deadline covers reading and waiting together. The Test
 * fixture adds a scratch directory as the working directory and names the machine directory inside
 * it.
 */
#include "tests/support/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace batch {

namespace {

using Clock = std::chrono::steady_clock;

// An owned file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // The source is left with -1, so just one of the two objects closes the descriptor.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // The descriptor held before moves into other and is closed when other is destroyed.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
};

Pipe make_pipe() {
    int fds[2];
    // With close-on-exec a started program keeps only the copies placed at 0, 1 and 2. A stray
    // writing end in some other child would hold the pipe open and keep drain() from seeing its
    // end.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    return {Fd(fds[0]), Fd(fds[1])};
}

bool is_notebook_variable(const std::string& entry) {
    return entry.starts_with("VNOTEBOOK");
}

// The character after the name must be '=': a given PATH replaces PATH=/bin but leaves PATHS=x
// alone.
bool is_given(const std::string& entry, const Env& env) {
    for (const auto& [name, value] : env)
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return true;
    return false;
}

// The test's environment without its VNOTEBOOK variables and those the command gives, then
// the command's own.
std::vector<std::string> environment_of(const Command& command) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!is_notebook_variable(entry) && !is_given(entry, command.env)) out.push_back(entry);
    }
    for (const auto& [name, value] : command.env) out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into strings, which must outlive them and stay unchanged. The closing null is
// how execve finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Puts fd at target in the child; dup2 leaves close-on-exec set when the two are the same.
void place(int fd, int target) {
    if (fd == target)
        ::fcntl(fd, F_SETFD, 0);
    else
        ::dup2(fd, target);
}

// An unnamed file holding input, read from its start.
Fd input_file(const std::string& input) {
    // A file, unlike a pipe, takes input of any length up front, so run() never has to feed the
    // program while it is also reading its output.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
    if (!f || std::fwrite(input.data(), 1, input.size(), f.get()) != input.size() ||
        std::fflush(f.get()) != 0)
        throw std::runtime_error("cannot hold standard input");
    // The duplicate keeps the file alive after the FILE is closed. Both share one offset, which
    // the writing left at the end, hence the seek back to the start.
    Fd fd(::fcntl(::fileno(f.get()), F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot hold standard input");
    return fd;
}

// Rounds up, so 0.3 ms left counts as 1 ms and zero means that the deadline has been reached. A
// time already past gives zero, never a negative value, which poll would take as no limit.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, 0ms);
}

// Reads both streams to their ends; false when the deadline came first.
bool drain(Fd& out_fd, std::string& out, Fd& err_fd, std::string& err, Clock::time_point deadline) {
    // Both streams are watched together, since a program blocked on one full pipe would never
    // finish the other.
    std::array<pollfd, 2> polls{{{out_fd.get(), POLLIN, 0}, {err_fd.get(), POLLIN, 0}}};
    std::array<std::string*, 2> texts{&out, &err};
    while (polls[0].fd >= 0 || polls[1].fd >= 0) {
        const auto left = remaining(deadline);
        // What was read so far stays in out and err.
        if (left == 0ms) return false;
        const int ready = ::poll(polls.data(), polls.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
        for (size_t i = 0; i < polls.size(); ++i) {
            // Any event leads to a read, a hangup too: the read first returns what is left in the
            // pipe and then 0 for its end.
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(polls[i].fd, buffer, sizeof buffer);
            if (n > 0)
                texts[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                polls[i].fd = -1;  // ignored by poll from now on
        }
    }
    return true;
}

// Makes a single path component from the test's name: the slashes of a parameterized test, as in
// Suite.Name/0, become underscores. The length is cut at 64, and outside a test the name is vnb.
std::string scratch_name_of_current_test() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "vnb";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    return name.substr(0, 64);
}

}  // namespace

Child::Child(const Command& command, Streams streams) {
    std::vector<std::string> args{command.binary};
    args.insert(args.end(), command.args.begin(), command.args.end());
    std::vector<std::string> env = environment_of(command);
    const std::vector<char*> argv = pointers_to(args), envp = pointers_to(env);
    // Open for reading and writing, so that one descriptor can stand in for any of the three
    // streams.
    const Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    for (int* s : {&streams.in, &streams.out, &streams.err})
        if (*s < 0) *s = null.get();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to the exec: everything is prepared above.
        ::setpgid(0, 0);
        // The directory changes before the exec, so a relative binary path is resolved from there.
        // Status 126 tells a failed chdir from 127, a failed exec.
        if (!command.dir.empty() && ::chdir(command.dir.c_str()) != 0) ::_exit(126);
        place(streams.in, 0);
        place(streams.out, 1);
        place(streams.err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Set from both sides, so that a kill right after the fork reaches the group.
    ::setpgid(pid_, pid_);
}

Child::~Child() {
    if (!reaped_) {
        kill();
        ::waitpid(pid_, nullptr, 0);
    }
}

// The negative number addresses the whole process group. Once the child is reaped its number may
// belong to another process, so nothing is sent then.
void Child::kill() {
    if (!reaped_) ::kill(-pid_, SIGKILL);
}

// Looks every 2 ms. The status is checked before the clock, so a child that has already ended is
// reported even with a limit of zero.
std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            // An exit with 3 gives 3, an end by SIGKILL gives -9, so the two kinds cannot be
            // confused.
            return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        }
        if (Clock::now() > end) {
            kill();
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(2ms);
    }
}

Result run(const Command& command, const std::string& input, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // An empty Fd holds -1, which Child turns into /dev/null.
    const Fd in = input.empty() ? Fd() : input_file(input);
    Pipe out = make_pipe(), err = make_pipe();
    Child child(command, {in.get(), out.write.get(), err.write.get()});
    // While these copies stay open, drain() would not see the end of the streams, even after the
    // program is gone.
    out.write.reset();
    err.write.reset();

    Result r;
    const bool drained = drain(out.read, r.out, err.read, r.err, deadline);
    // Streams still open at the deadline: the program, or something it started, hangs.
    if (!drained) child.kill();
    // A program may close its streams and run on, so it gets the rest of its time here. After a
    // kill, 10 seconds are allowed just for collecting the status.
    const std::optional<int> status = child.wait(drained ? remaining(deadline) : 10s);
    r.timed_out = !drained || !status;
    // If the program itself had ended and only something it started held the streams, this is its
    // own status, with timed_out still set.
    r.status = status.value_or(-SIGKILL);
    if (r.timed_out)
        ADD_FAILURE() << command.binary << " did not end within " << limit.count() << " ms";
    return r;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ScratchDir::ScratchDir(const std::string& prefix) {
    // mkdtemp replaces the six X in place, so pattern holds the real name only after the call.
    std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

Test::Test() : scratch_(scratch_name_of_current_test()) {}

Result Test::run(const std::string& binary, const std::vector<std::string>& args, const Env& env,
                 const std::string& input) const {
    Command command{binary, args, {{"VNOTEBOOK", machine_dir()}}, dir().string()};
    command.env.insert(command.env.end(), env.begin(), env.end());
    // Qualified, because the plain name would find this member function.
    return batch::run(command, input);
}

}  // namespace batch
