// Times two commands in turns, so that whatever else the machine is doing weighs on both
// alike: an operation and the floor it is compared with, one run of each per round, the
// order swapped every round. Prints the two medians in milliseconds.
//   bench_pair RUNS WARMUP OPERATION... -- FLOOR... [-- BEFORE...]
// "{alt}" in an argument of the operation is 1 in one round and 2 in the next, so that a
// write changes the machine every run rather than storing what it holds already. BEFORE, if
// given, runs untimed before each run of the operation (with the same {alt}): a change that
// the operation then has to save.
// Both run with standard input and output on /dev/null, as a batch file would leave them;
// their exit status is not looked at (an operation that refuses is still timed).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Argv = std::vector<char*>;

[[noreturn]] void usage() {
    std::fputs("usage: bench_pair RUNS WARMUP OPERATION... -- FLOOR... [-- BEFORE...]\n", stderr);
    std::exit(2);
}

int count(const char* text) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || n < 0 || n > 100000) usage();
    return static_cast<int>(n);
}

// Milliseconds from spawning argv to its end.
double time_run(const Argv& argv, const posix_spawn_file_actions_t& quiet) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int err = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    if (err != 0) {
        std::fprintf(stderr, "bench_pair: cannot run %s: %s\n", argv[0], std::strerror(err));
        std::exit(1);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The arguments from begin to end with each "{alt}" made value; they stay in words.
Argv instance(char** begin, char** end, const char* value, std::vector<std::string>& words) {
    words.assign(begin, end);
    Argv argv;
    for (std::string& w : words) {
        for (size_t at; (at = w.find("{alt}")) != std::string::npos;) w.replace(at, 5, value);
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    return argv;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) usage();
    const int runs = count(argv[1]), warmup = count(argv[2]);
    auto mark = [](const char* a) { return std::strcmp(a, "--") == 0; };
    char** const end = argv + argc;
    char** split = std::find_if(argv + 3, end, mark);
    char** before_at = split == end ? end : std::find_if(split + 1, end, mark);
    if (runs == 0 || split == argv + 3 || split + 1 >= before_at || before_at + 1 == end) usage();
    std::vector<std::string> words[5];
    const Argv ops[2] = {instance(argv + 3, split, "1", words[0]),
                         instance(argv + 3, split, "2", words[1])};
    const Argv floor = instance(split + 1, before_at, "", words[2]);
    const bool before_each = before_at != end;
    const Argv befores[2] = {instance(before_at + before_each, end, "1", words[3]),
                             instance(before_at + before_each, end, "2", words[4])};

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);

    std::vector<double> op_ms, floor_ms;
    for (int round = 0; round < warmup + runs; ++round) {
        const bool op_first = round % 2 == 0;
        const Argv& op = ops[round % 2];
        if (before_each && op_first) time_run(befores[round % 2], quiet);
        const double first = time_run(op_first ? op : floor, quiet);
        if (before_each && !op_first) time_run(befores[round % 2], quiet);
        const double second = time_run(op_first ? floor : op, quiet);
        if (round < warmup) continue;
        op_ms.push_back(op_first ? first : second);
        floor_ms.push_back(op_first ? second : first);
    }
    std::printf("%.3f %.3f\n", median(op_ms), median(floor_ms));
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
