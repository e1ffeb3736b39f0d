// Runs the built programs as a batch file would: VNOTEBOOK naming the test's machine,
// standard input empty, standard output and error captured.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cli_test {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A scratch directory with a machine directory "nb" inside it (made on first use).
class MachineTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "vnb-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        root_ = t;
        machine_ = root_ + "/nb";
    }
    void TearDown() override { fs::remove_all(root_); }

    Result run_program(const std::string& program, const std::vector<std::string>& args) const {
        const std::string out = root_ + "/stdout", err = root_ + "/stderr";
        pid_t pid = fork();
        if (pid == 0) {
            setenv("VNOTEBOOK", machine_.c_str(), 1);
            unsetenv("VNOTEBOOK_KEYS");
            if (chdir(root_.c_str()) != 0) _exit(126);
            int i = open("/dev/null", O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(i, 0);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    // The vnotebook command.
    Result run(const std::vector<std::string>& args) const {
        return run_program(VNOTEBOOK_BIN, args);
    }
    Result ok(const std::vector<std::string>& args) const {
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }
    std::string file(const std::string& name) const { return slurp(machine_ + "/" + name); }

    std::string root_, machine_;
};

}  // namespace cli_test
