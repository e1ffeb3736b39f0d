// The built programs run as a batch file runs them, for end-to-end tests: a scratch directory
// per test, a program started with its arguments and environment, standard input from a file
// or /dev/null, its status and output streams captured, and a time limit so that a program
// that hangs fails its test instead of holding up the suite.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace batch {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// NAME, VALUE pairs. The VNOTEBOOK variables of the test's own environment are never passed
// on: a program sees only those its test gives it.
using Env = std::vector<std::pair<std::string, std::string>>;

struct Command {
    std::string binary;  // a path; no search along PATH
    std::vector<std::string> args;
    Env env;
    std::string dir;  // working directory; the test's own when empty
};

// Standard streams of a started program; -1 is /dev/null.
struct Streams {
    int in = -1, out = -1, err = -1;
};

// A started program in a process group of its own, so that a kill reaches whatever it
// started in turn (the shell of a script and its tools). Killed and reaped on destruction.
class Child {
  public:
    explicit Child(const Command& command, Streams streams = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    void kill();
    // The exit status, -SIGNAL when killed, nullopt when the limit ran out first (the program
    // is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

struct Result {
    int status = -1;  // the exit status, -SIGNAL when killed
    bool timed_out = false;
    std::string out, err;
};

// Runs a program to its end with input as its standard input (/dev/null when empty). A run
// that outlasts the limit is killed and fails the current test.
Result run(const Command& command, const std::string& input = "",
           std::chrono::milliseconds limit = 60s);

// The whole of a file; empty when it cannot be read.
std::string read_file(const fs::path& path);

// A fresh directory under the system's temporary directory, removed with all it holds.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "vnb");
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A scratch directory per test holding the machine directory "machine"; programs run there.
class Test : public ::testing::Test {
  protected:
    Test();

    const fs::path& dir() const { return scratch_.path(); }
    std::string machine_dir() const { return (dir() / "machine").string(); }
    // A file of the scratch directory, by its relative name.
    std::string file(const std::string& name) const { return read_file(dir() / name); }

    // Runs binary in the scratch directory with VNOTEBOOK naming its machine, env on top.
    Result run(const std::string& binary, const std::vector<std::string>& args, const Env& env = {},
               const std::string& input = "") const;

  private:
    ScratchDir scratch_;
};

}  // namespace batch
