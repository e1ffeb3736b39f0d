// kordu as a batch file runs it: the built program on a machine directory, with a key
// script and a screen transcript.
#include "tests/support/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vnotebook/machine.h"

namespace {

class Batch : public batch::Test {
  protected:
    // Runs kordu with args in the scratch directory; returns the exit status, stdout in out.
    int kordu(const std::vector<std::string>& args, const std::string& keys = "") {
        batch::Env env{{"VNOTEBOOK_SCREEN", (dir() / "screen.txt").string()}};
        if (!keys.empty()) env.emplace_back("VNOTEBOOK_KEYS", keys);
        const batch::Result r = run(KORDU_BINARY, args, env);
        out = r.out;
        err = r.err;
        return r.status;
    }
    std::string area(size_t offset, size_t n) const {
        return file("machine/area.bin").substr(offset, n);
    }

    std::string out, err;
};

TEST_F(Batch, WriteThenReadThroughTheMachineDirectory) {
    EXPECT_EQ(kordu({"/Wh", "10", "414243"}), 0);
    EXPECT_EQ(area(0x10, 3), "ABC");
    EXPECT_EQ(kordu({"/rs", "10", "3"}), 0);
    EXPECT_EQ(out,
              " ****************************** OSTREL CONFIDENTIAL "
              "*******************************\nABC");
    EXPECT_EQ(kordu({"/Rf", "LIST.TXT"}), 0);
    EXPECT_EQ(file("LIST.TXT").substr(0, 4), "  | ");
    EXPECT_NE(file("LIST.TXT").find("\r\n10| 41 42 43 "), std::string::npos);
}

TEST_F(Batch, MenuSessionFromAKeyScript) {
    EXPECT_EQ(kordu({}, "6 \"TAG-1\" Enter x q"), 0);
    EXPECT_EQ(area(0xB0, 6), std::string("TAG-1 "));
    std::string screens = file("screen.txt");
    EXPECT_NE(screens.find("--- screen 1 wait cursor 24,0 underline\n"), std::string::npos);
    EXPECT_NE(screens.find("\nWrite Succeed!\n"), std::string::npos);
    // Out of keys at a wait: the run ends with 125.
    EXPECT_EQ(kordu({}, "Enter"), 125);
    EXPECT_NE(err.find("vnotebook: no more keys"), std::string::npos);
}

TEST_F(Batch, UnsupportedMachineExitsWith10) {
    vnotebook::Machine::open_directory(machine_dir(), "unsupported");
    EXPECT_EQ(kordu({"/?"}), 10);
    EXPECT_EQ(out, "This utility is for Lumara and Tessivo Notebook computer only.\n");
}

}  // namespace
