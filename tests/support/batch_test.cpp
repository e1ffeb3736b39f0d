// The batch runner itself: what a program is given, what comes back, and a hung program.
#include "tests/support/batch.h"

#include <gtest/gtest-spi.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs a script through /bin/sh, so that the tests can see from the inside what a started program
// receives.
class BatchRun : public batch::Test {
  protected:
    batch::Result sh(const std::string& script, const std::vector<std::string>& args = {},
                     const batch::Env& env = {}, const std::string& input = "") const {
        // The word after the script becomes $0, so args begin at $1 and "$@" gives exactly them.
        std::vector<std::string> argv{"-c", script, "sh"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run("/bin/sh", argv, env, input);
    }
};

TEST_F(BatchRun, ArgumentsAndValuesPassThroughUnchanged) {
    // Blanks, quotes, an empty argument, a variable and a wildcard: each would change if a shell
    // handled the words on their way to the program.
    const std::vector<std::string> args{"two words", "'single'", "\"double\"", "", "$HOME", "*"};
    std::string expected;
    for (const std::string& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(sh("printf '[%s]\\n' \"$@\"", args).out, expected);
    EXPECT_EQ(sh("printf %s \"$KEYS\"", {}, {{"KEYS", "2 \"TAG\" Enter 'x'"}}).out,
              "2 \"TAG\" Enter 'x'");
}

TEST_F(BatchRun, StatusStreamsAndInputComeBackApart) {
    batch::Result r = sh("cat; echo to-err >&2; exit 3", {}, {}, "typed\nlines\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "typed\nlines\n");
    EXPECT_EQ(r.err, "to-err\n");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(sh("cat; echo end").out, "end\n") << "standard input is /dev/null";
    // The shell kills itself, which comes back as the negative signal number.
    EXPECT_EQ(sh("kill -9 $$").status, -9);
    // The fork succeeds and the exec fails in the child, hence status 127 and no exception.
    EXPECT_EQ(run((dir() / "missing").string(), {}).status, 127);
}

TEST_F(BatchRun, RunsInTheScratchDirectoryOnItsOwnMachine) {
    ::setenv("VNOTEBOOK_KEYS", "Esc", 1);
    ::setenv("VNOTEBOOK_SCREEN", "leaked.txt", 1);
    const batch::Result r =
        sh("pwd -P; echo \"$VNOTEBOOK\" \"${VNOTEBOOK_KEYS-unset}\" \"${VNOTEBOOK_SCREEN-unset}\""
           "; echo made > made.txt",
           {}, {{"VNOTEBOOK_SCREEN", "screen.txt"}});
    ::unsetenv("VNOTEBOOK_KEYS");
    ::unsetenv("VNOTEBOOK_SCREEN");
    // pwd -P resolves symbolic links, so the expected path is made canonical as well. The leaked
    // keys are gone and the screen name is the given one.
    EXPECT_EQ(r.out, std::filesystem::canonical(dir()).string() + "\n" + machine_dir() +
                         " unset screen.txt\n");
    EXPECT_EQ(file("made.txt"), "made\n");
}

TEST(ScratchDir, IsRemovedWithWhatItHolds) {
    std::filesystem::path kept;
    {
        batch::ScratchDir scratch("batch-test");
        kept = scratch.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        std::filesystem::create_directory(kept / "machine");
        std::ofstream(kept / "machine" / "area.bin") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// Not a zombie and not gone.
bool running(const std::string& pid) {
    // The command name stands in parentheses and may itself hold blanks or a ')', so the last one
    // is sought. In "12 (sleep) S" it is at 9 and the state at 11. A process that is gone has no
    // file, which reads as empty.
    const std::string stat = batch::read_file("/proc/" + pid + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] != 'Z';
}

TEST_F(BatchRun, AHungScriptFailsTheTestAndTakesItsToolsWithIt) {
    batch::Result r;
    const auto start = std::chrono::steady_clock::now();
    // The reported timeout is the result wanted here, so the macro catches that failure and checks
    // its text.
    EXPECT_NONFATAL_FAILURE(
        r = batch::run({"/bin/sh", {"-c", "sleep 30 & echo $! > sleeper; wait"}, {}, dir()}, "",
                       300ms),
        "did not end within 300 ms");
    // Far below the 30 seconds of the sleep, so the run cannot have waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.status, -9);
    std::string sleeper = file("sleeper");
    ASSERT_FALSE(sleeper.empty());
    // Drops the line feed that echo wrote after the process number.
    sleeper.pop_back();
    // The sleeper is not this process's child and cannot be waited for, so its end is polled for
    // about a second.
    for (int i = 0; i < 100 && running(sleeper); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(running(sleeper)) << "the script's own child outlived it";
}

}  // namespace
