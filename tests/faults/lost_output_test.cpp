// Output that cannot be written, for the built programs: standard output, the trace file and
// the screen transcript on a full device. Each run must say so on standard error and end
// with a failure status; an empty capture is never a successful run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/batch.h"

namespace {

// Pairs each command in kRuns with an output it can lose and runs the built program once per pair.
// cells() makes the pairs; the test body then creates a fresh machine and points the chosen output
// at /dev/full, which opens normally but fails each write for lack of space. Standard error goes
// to a file, read back after the child ends, to check that the message names the lost output.
enum class Lost { standard_output, trace, screen };

struct Run {
    const char* name;
    const char* binary;
    std::vector<std::string> args;
};

const Run kRuns[] = {
    {"tesskar_read", TESSKAR_BINARY, {"/RD", "00", "FF"}},
    {"kaldor_read", KALDOR_BINARY, {"read", "serial"}},
    {"dovel_display", DOVEL_BINARY, {"--displayall"}},
    {"kordu_dump", KORDU_BINARY, {"/D"}},
    {"vnotebook_show", VNOTEBOOK_BINARY, {"show"}},
    {"vnotebook_show_json", VNOTEBOOK_BINARY, {"show", "--json"}},
    {"vnotebook_peek", VNOTEBOOK_BINARY, {"peek"}},
    {"vnotebook_diff_json", VNOTEBOOK_BINARY, {"diff", "--json"}},
};

struct Cell {
    Run run;
    Lost lost;
};

// Indexed by the value of Lost, so the order must match the enum. The names also become part of
// test names, hence underscores instead of spaces.
constexpr const char* kLostNames[] = {"standard_output", "trace_file", "screen_file"};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.run.name << " with its " << kLostNames[static_cast<int>(c.lost)] << " on /dev/full";
}

class LostOutput : public ::testing::TestWithParam<Cell> {};

TEST_P(LostOutput, IsReportedWithAFailureStatus) {
    const auto& [run, lost] = GetParam();
    batch::ScratchDir dir;
    const std::string machine = (dir.path() / "m").string();
    // The machine is made before the trace or screen variable is set, so the setup itself cannot
    // hit the full device.
    ASSERT_EQ(batch::run({VNOTEBOOK_BINARY, {"init"}, {{"VNOTEBOOK", machine}}, ""}).status, 0);
    batch::Env env = {{"VNOTEBOOK", machine}};
    if (lost == Lost::trace) env.emplace_back("VNOTEBOOK_TRACE", "/dev/full");
    if (lost == Lost::screen) env.emplace_back("VNOTEBOOK_SCREEN", "/dev/full");
    const std::string err_path = (dir.path() / "err").string();
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(full, 0);
    ASSERT_GE(err, 0);
    std::optional<int> status;
    {
        // When the trace or the screen is the lost one, standard output goes to /dev/null, so a
        // failure status cannot come from it.
        batch::Child child({run.binary, run.args, env, dir.path().string()},
                           {-1, lost == Lost::standard_output ? full : null, err});
        status = child.wait(std::chrono::seconds(60));
    }
    ::close(full);
    ::close(null);
    ::close(err);
    // Checked after the descriptors are closed, since a failed assertion returns at once, and
    // before the status is dereferenced.
    ASSERT_TRUE(status);
    const std::string said = batch::read_file(err_path);
    EXPECT_NE(*status, 0) << said;
    const std::string expected = lost == Lost::standard_output ? "standard output: cannot write"
                                 : lost == Lost::trace         ? "VNOTEBOOK_TRACE: cannot write"
                                                               : "VNOTEBOOK_SCREEN: cannot write";
    EXPECT_NE(said.find(expected), std::string::npos) << said;
}

// Four tool runs with three outputs each and four vnotebook runs with one give 16 cells.
std::vector<Cell> cells() {
    std::vector<Cell> all;
    for (const Run& r : kRuns) {
        all.push_back({r, Lost::standard_output});
        // The trace and the transcript are the tools' alone.
        if (std::string(r.binary) == VNOTEBOOK_BINARY) continue;
        all.push_back({r, Lost::trace});
        all.push_back({r, Lost::screen});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Matrix, LostOutput, ::testing::ValuesIn(cells()), [](const auto& info) {
    return std::string(info.param.run.name) + "_" + kLostNames[static_cast<int>(info.param.lost)];
});

}  // namespace
