// The trace and the screen transcript go where the environment says, a name from outside: a
// FIFO nobody reads must not hold the run up, and a link must not lead the run to overwrite
// what it points at. The run is refused at once with one line; the link's target is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/batch.h"

namespace {

enum class Name { fifo_without_reader, link_to_file, directory };

struct Case {
    const char* variable;
    Name name;
    const char* said;
};

const Case kCases[] = {
    {"VNOTEBOOK_TRACE", Name::fifo_without_reader, "a FIFO that nobody reads"},
    {"VNOTEBOOK_TRACE", Name::link_to_file, "a symbolic link"},
    {"VNOTEBOOK_TRACE", Name::directory, "cannot write"},
    {"VNOTEBOOK_SCREEN", Name::fifo_without_reader, "a FIFO that nobody reads"},
    {"VNOTEBOOK_SCREEN", Name::link_to_file, "a symbolic link"},
};

constexpr const char* kNameWords[] = {"fifo_without_reader", "link_to_file", "directory"};

class OutputNames : public batch::Test, public ::testing::WithParamInterface<Case> {};

TEST_P(OutputNames, AreRefusedAtOnceAndLeaveTheTargetAlone) {
    const Case& c = GetParam();
    const std::string target = (dir() / "target").string();
    const std::string named = (dir() / "out").string();
    std::ofstream(target) << "kept\n";
    switch (c.name) {
        case Name::fifo_without_reader: ASSERT_EQ(::mkfifo(named.c_str(), 0644), 0); break;
        case Name::link_to_file: std::filesystem::create_symlink(target, named); break;
        case Name::directory: std::filesystem::create_directory(named); break;
    }
    ASSERT_EQ(run(VNOTEBOOK_BINARY, {"init"}).status, 0);
    const auto r = run(TESSKAR_BINARY, {"/RD", "00", "01"}, {{c.variable, named}});
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string line = "vnotebook: " + std::string(c.variable) + ": cannot write " + named;
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(file("target"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(Matrix, OutputNames, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.variable).substr(10) + "_" +
           kNameWords[static_cast<int>(info.param.name)];
});

// Names the user means: the run's own streams and a FIFO someone reads.
class OwnStreams : public batch::Test {};

TEST_F(OwnStreams, TraceToStandardOutputIsWrittenThrough) {
    ASSERT_EQ(run(VNOTEBOOK_BINARY, {"init"}).status, 0);
    const auto r = run(TESSKAR_BINARY, {"/RD", "00", "01"}, {{"VNOTEBOOK_TRACE", "/dev/stdout"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" out 0066 4e"), std::string::npos) << r.out;
}

}  // namespace
