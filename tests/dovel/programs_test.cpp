// The built programs as a batch file runs them: machine directory, key script, screen file,
// standard output, and ESCD.DAT in the current directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dovel/settings.h"

namespace {

namespace fs = std::filesystem;

class Programs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("dovel-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(const char* binary, const std::string& keys, const std::string& args,
            const std::string& env = "") {
        const std::string command = "cd '" + dir_.string() + "' && " + env + " VNOTEBOOK='" +
                                    (dir_ / "machine").string() + "' VNOTEBOOK_KEYS='" + keys +
                                    "' VNOTEBOOK_SCREEN=screen.txt '" + binary + "' " + args +
                                    " > out.txt 2> err.txt < /dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(Programs, SwitchesWriteTheMachineAndTheImageFile) {
    EXPECT_EQ(run(DOVEL_BINARY, "", "--wserialnum FW32167883 --wmodel Lumara 3100 --savetofile"),
              0);
    const std::string area = file("machine/area.bin");
    ASSERT_EQ(area.size(), 256u);
    EXPECT_EQ(area.substr(0x00, 10), "FW32167883");
    EXPECT_EQ(area.substr(0xD2, 34), "Lumara 3100" + std::string(23, ' '));
    EXPECT_EQ(file("ESCD.DAT"), area);
    EXPECT_EQ(file("out.txt"),
              "\nWriting Serial number......\nInput string is 'FW32167883'.Done!"
              "\nWriting Notebook model......\nInput string is 'Lumara 3100'.Done!"
              "\n ESCD.DAT created successfully!!\n");
}

TEST_F(Programs, AMenuSessionFromAKeyScriptWithTypeAheadDiscarded) {
    EXPECT_EQ(run(DOVEL_BINARY, "+1 3 \"SN-E2E\" Enter Esc", ""), 0);
    EXPECT_EQ(file("machine/area.bin").substr(0, 10), "SN-E2E0001");
    const std::string screens = file("screen.txt");
    EXPECT_NE(screens.find("\nSERIAL NUMBER       : [SN00000001]\n"), std::string::npos);
    EXPECT_EQ(screens.find("Type                    EEPROM data"), std::string::npos)
        << "the type-ahead 1 never opened the display";
}

#ifdef VNOTEBOOK_CLI
TEST_F(Programs, Dovel14KeepsItsPlatformIdOnItsMachines) {
    const std::string machine = (dir_ / "machine").string();
    const std::string set = "VNOTEBOOK='" + machine + "' '" VNOTEBOOK_CLI "' set rom.signature=" +
                            std::string(dovel::settings::kGroup1[0]) + " > /dev/null";
    ASSERT_EQ(std::system(set.c_str()), 0);
    EXPECT_EQ(run(DOVEL14_BINARY, "", "--wmorvathpid 80 --wwarranty Three year warranty"), 0);
    const std::string area = file("machine/area.bin");
    ASSERT_EQ(area.size(), 256u);
    EXPECT_EQ(static_cast<uint8_t>(area[0xF4]), 0x80);
    EXPECT_EQ(area.substr(0x40, 20), "Three year warranty ");
}
#endif

TEST_F(Programs, AWrongParameterEndsWithStatusOne) {
    EXPECT_EQ(run(DOVEL_BINARY, "", "--wbogus"), 1);
    EXPECT_EQ(file("out.txt"), "\nWrong parameter(s) given. Please use '/?' for help!");
}

}  // namespace
