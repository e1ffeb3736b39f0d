// kordu as a batch file runs it: the built program on a machine directory, with a key
// script and a screen transcript.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vnotebook/machine.h"

namespace {

namespace fs = std::filesystem;

class Batch : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kordu-batch.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs kordu with args in dir; returns the exit status, stdout in out.
    int kordu(const std::string& args, const std::string& keys = "") {
        std::string command = "cd '" + dir + "' && VNOTEBOOK='" + dir + "/machine' ";
        if (!keys.empty()) command += "VNOTEBOOK_KEYS='" + keys + "' ";
        command += "VNOTEBOOK_SCREEN='" + dir + "/screen.txt' '" KORDU_BINARY "' " + args + " > '" +
                   dir + "/out.txt' 2> '" + dir + "/err.txt' < /dev/null";
        int status = std::system(command.c_str());
        out = slurp("out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string slurp(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string area(size_t offset, size_t n) const {
        return slurp("machine/area.bin").substr(offset, n);
    }

    std::string dir;
    std::string out;
};

TEST_F(Batch, WriteThenReadThroughTheMachineDirectory) {
    EXPECT_EQ(kordu("/Wh 10 414243"), 0);
    EXPECT_EQ(area(0x10, 3), "ABC");
    EXPECT_EQ(kordu("/rs 10 3"), 0);
    EXPECT_EQ(out,
              " ****************************** OSTREL CONFIDENTIAL "
              "*******************************\nABC");
    EXPECT_EQ(kordu("/Rf LIST.TXT"), 0);
    EXPECT_EQ(slurp("LIST.TXT").substr(0, 4), "  | ");
    EXPECT_NE(slurp("LIST.TXT").find("\r\n10| 41 42 43 "), std::string::npos);
}

TEST_F(Batch, MenuSessionFromAKeyScript) {
    EXPECT_EQ(kordu("", "6 \"TAG-1\" Enter x q"), 0);
    EXPECT_EQ(area(0xB0, 6), std::string("TAG-1 "));
    std::string screens = slurp("screen.txt");
    EXPECT_NE(screens.find("--- screen 1 wait cursor 24,0 underline\n"), std::string::npos);
    EXPECT_NE(screens.find("\nWrite Succeed!\n"), std::string::npos);
    // Out of keys at a wait: the run ends with 125.
    EXPECT_EQ(kordu("", "Enter"), 125);
    EXPECT_NE(slurp("err.txt").find("vnotebook: no more keys"), std::string::npos);
}

TEST_F(Batch, UnsupportedMachineExitsWith10) {
    vnotebook::Machine::open_directory(dir + "/machine", "unsupported");
    EXPECT_EQ(kordu("/?"), 10);
    EXPECT_EQ(out, "This utility is for Lumara and Tessivo Notebook computer only.\n");
}

}  // namespace
