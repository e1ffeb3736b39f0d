// The built programs as a batch file runs them: machine directory, key script, screen file,
// standard output, and ESCD.DAT in the current directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dovel/settings.h"
#include "tests/support/batch.h"

namespace {

class Programs : public batch::Test {
  protected:
    // Hides the base class's run, so reaching that one takes the qualified name. The exit status
    // is returned, while standard output goes to out_, which the next call overwrites.
    int run(const char* binary, const std::string& keys, const std::vector<std::string>& args) {
        const batch::Result r = batch::Test::run(
            binary, args, {{"VNOTEBOOK_KEYS", keys}, {"VNOTEBOOK_SCREEN", "screen.txt"}});
        out_ = r.out;
        return r.status;
    }

    std::string out_;
};

TEST_F(Programs, SwitchesWriteTheMachineAndTheImageFile) {
    EXPECT_EQ(run(DOVEL_BINARY, "",
                  {"--wserialnum", "FW32167883", "--wmodel", "Lumara", "3100", "--savetofile"}),
              0);
    const std::string area = file("machine/area.bin");
    // Fatal on failure, since the offsets read below need a full-sized area.
    ASSERT_EQ(area.size(), 256u);
    EXPECT_EQ(area.substr(0x00, 10), "FW32167883");
    // The two arguments are joined by one space into 11 characters, and 23 blanks fill the 34-byte
    // field, which ends just before 0xF4.
    EXPECT_EQ(area.substr(0xD2, 34), "Lumara 3100" + std::string(23, ' '));
    // Equality here also proves that the image was taken with both writes already in it.
    EXPECT_EQ(file("ESCD.DAT"), area);
    EXPECT_EQ(out_,
              "\nWriting Serial number......\nInput string is 'FW32167883'.Done!"
              "\nWriting Notebook model......\nInput string is 'Lumara 3100'.Done!"
              "\n ESCD.DAT created successfully!!\n");
}

TEST_F(Programs, AMenuSessionFromAKeyScriptWithTypeAheadDiscarded) {
    EXPECT_EQ(run(DOVEL_BINARY, "+1 3 \"SN-E2E\" Enter Esc", {}), 0);
    // Six typed characters replace the start of SN00000001, and its last four, 0001, stay.
    EXPECT_EQ(file("machine/area.bin").substr(0, 10), "SN-E2E0001");
    const std::string screens = file("screen.txt");
    EXPECT_NE(screens.find("\nSERIAL NUMBER       : [SN00000001]\n"), std::string::npos);
    EXPECT_EQ(screens.find("Type                    EEPROM data"), std::string::npos)
        << "the type-ahead 1 never opened the display";
}

#ifdef VNOTEBOOK_CLI
TEST_F(Programs, Dovel14KeepsItsPlatformIdOnItsMachines) {
    // Must precede the DOVEL14_BINARY run, which is to find this signature already set.
    ASSERT_EQ(batch::Test::run(VNOTEBOOK_CLI,
                               {"set", "rom.signature=" + std::string(dovel::settings::kGroup1[0])})
                  .status,
              0);
    EXPECT_EQ(run(DOVEL14_BINARY, "",
                  {"--wmorvathpid", "80", "--wwarranty", "Three", "year", "warranty"}),
              0);
    const std::string area = file("machine/area.bin");
    ASSERT_EQ(area.size(), 256u);
    // The argument 80 is read as hex, giving 128. The cast matters because a signed char would
    // compare as -128.
    EXPECT_EQ(static_cast<uint8_t>(area[0xF4]), 0x80);
    // The joined text has 19 characters, so the twentieth checks the blank after it.
    EXPECT_EQ(area.substr(0x40, 20), "Three year warranty ");
}
#endif

TEST_F(Programs, AWrongParameterEndsWithStatusOne) {
    EXPECT_EQ(run(DOVEL_BINARY, "", {"--wbogus"}), 1);
    EXPECT_EQ(out_, "\nWrong parameter(s) given. Please use '/?' for help!");
}

}  // namespace
