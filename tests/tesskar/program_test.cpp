// The built program as a batch file runs it: machine directory, key script, screen file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tesskar-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(const std::string& keys, const std::string& args) {
        const std::string command = "cd '" + dir_.string() + "' && VNOTEBOOK='" +
                                    (dir_ / "machine").string() + "' VNOTEBOOK_KEYS='" + keys +
                                    "' VNOTEBOOK_SCREEN=screen.txt '" TESSKAR_BINARY "' " + args +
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

TEST_F(Program, CommandLineWriteReachesTheMachineDirectory) {
    EXPECT_EQ(run("", "/WC 40 44 Hello"), 0);
    EXPECT_EQ(file("machine/area.bin").substr(0x40, 5), "Hello");
    EXPECT_NE(file("out.txt").find(" 0X44          o            o        PASS\n"),
              std::string::npos);
    EXPECT_NE(file("screen.txt").find("--- screen 1 exit"), std::string::npos);
}

TEST_F(Program, MenuSessionFromAKeyScript) {
    EXPECT_EQ(run("2 \"TAG\" Enter x Esc", ""), 1);
    const std::string area = file("machine/area.bin");
    ASSERT_EQ(area.size(), 256u);
    EXPECT_EQ(area.substr(0xB0, 4), "TAG ");
    EXPECT_EQ(static_cast<uint8_t>(area[0xFC]), 0xAA);
    EXPECT_NE(file("screen.txt").find("\n          Write successfully........\n"),
              std::string::npos);
}

TEST_F(Program, DumpAndLoadThroughTheCurrentDirectory) {
    EXPECT_EQ(run("x", "/dmp"), 0);
    EXPECT_EQ(file("eeprom.txt").rfind(std::string(97, '*') + "\r\nEEPROM DATA SHEET\r\n", 0), 0u);
    EXPECT_EQ(run("x", "/load"), 0);
    EXPECT_EQ(static_cast<uint8_t>(file("machine/area.bin")[0xFC]), 0xAA);
}

TEST_F(Program, ExhaustedKeyScriptEndsTheRun) {
    EXPECT_EQ(run("Down", ""), 125);
    EXPECT_NE(file("err.txt").find("vnotebook: no more keys"), std::string::npos);
}

}  // namespace
