// The built program as a batch file runs it: machine directory, key script, screen file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/batch.h"

namespace {

// Starts the built program with the key script and the screen file name in its environment, then
// judges the run from outside by exit status, captured text and the files it leaves. run keeps the
// output in out_ and err_, and the next run overwrites them. A test that runs the program twice
// relies on the files of the first run, as /load does on the eeprom.txt of /dmp.
class Program : public batch::Test {
  protected:
    int run(const std::string& keys, const std::vector<std::string>& args) {
        const batch::Result r = batch::Test::run(
            TESSKAR_BINARY, args, {{"VNOTEBOOK_KEYS", keys}, {"VNOTEBOOK_SCREEN", "screen.txt"}});
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }

    std::string out_, err_;
};

TEST_F(Program, CommandLineWriteReachesTheMachineDirectory) {
    EXPECT_EQ(run("", {"/WC", "40", "44", "Hello"}), 0);
    EXPECT_EQ(file("machine/area.bin").substr(0x40, 5), "Hello");
    // The end offset is inclusive: 40 to 44 takes five characters, so the o lands at 44h.
    EXPECT_NE(out_.find(" 0X44          o            o        PASS\n"), std::string::npos);
    EXPECT_NE(file("screen.txt").find("--- screen 1 exit"), std::string::npos);
}

TEST_F(Program, MenuSessionFromAKeyScript) {
    EXPECT_EQ(run("2 \"TAG\" Enter x Esc", {}), 1);
    const std::string area = file("machine/area.bin");
    ASSERT_EQ(area.size(), 256u);
    // Three characters were typed; the fourth byte is a blank.
    EXPECT_EQ(area.substr(0xB0, 4), "TAG ");
    EXPECT_EQ(static_cast<uint8_t>(area[0xFC]), 0xAA);
    EXPECT_NE(file("screen.txt").find("\n          Write successfully........\n"),
              std::string::npos);
}

TEST_F(Program, DumpAndLoadThroughTheCurrentDirectory) {
    EXPECT_EQ(run("x", {"/dmp"}), 0);
    EXPECT_EQ(file("eeprom.txt").rfind(std::string(97, '*') + "\r\nEEPROM DATA SHEET\r\n", 0), 0u);
    EXPECT_EQ(run("x", {"/load"}), 0);
    EXPECT_EQ(static_cast<uint8_t>(file("machine/area.bin")[0xFC]), 0xAA);
}

TEST_F(Program, ExhaustedKeyScriptEndsTheRun) {
    EXPECT_EQ(run("Down", {}), 125);
    EXPECT_NE(err_.find("vnotebook: no more keys"), std::string::npos);
}

}  // namespace
