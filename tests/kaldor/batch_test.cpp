// The built program run as a batch file runs it: environment, streams, exit codes, and the
// factory script of kaldor's README.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vnotebook/machine.h"

#ifdef KALDOR_BINARY

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kaldor-batch.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Result {
        int status;
        std::string out, err;
    };
    // Runs a shell command line in the work directory against the machine there.
    Result shell(const std::string& command, const std::string& input = "") {
        std::ofstream(dir_ / "stdin") << input;
        std::string line = "cd '" + dir_.string() + "' && export VNOTEBOOK='" + machine_dir() +
                           "' KALDOR='" KALDOR_BINARY "' && " + command +
                           " <stdin >stdout 2>stderr";
        int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "stdout"),
                slurp(dir_ / "stderr")};
    }
    std::string machine_dir() const { return (dir_ / "machine").string(); }
    std::unique_ptr<vnotebook::Machine> machine() {
        return vnotebook::Machine::open_directory(machine_dir());
    }

    fs::path dir_;
};

const std::string kBanner = "\nAssets Utility Version 1.02\n";

TEST_F(Batch, ProgramKeepsItsStreamsAndExitCodeApart) {
    Result r = shell("\"$KALDOR\" write serial sn-42");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "done.\n");
    EXPECT_EQ(machine()->get("asset.serial"), "SN-42");

    machine()->set("fail.D821", "86");
    r = shell("\"$KALDOR\" write asset TAG1");
    EXPECT_EQ(r.status, 134);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "WRITE failed.  ErrorCode=0x86\nTAG1\n");

    r = shell("\"$KALDOR\" read vpro");
    EXPECT_EQ(r.status, 255);
}

TEST_F(Batch, GenerateReadsStandardInput) {
    Result r = shell("\"$KALDOR\" generate serial SN.TXT", "sn-from-operator\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "\nEnter Serial Tag: done.\n");
    EXPECT_EQ(slurp(dir_ / "SN.TXT"), "sn-from-operator\r\n");
    EXPECT_EQ(shell("\"$KALDOR\" write serial SN.TXT").status, 0);
    EXPECT_EQ(machine()->get("asset.serial"), "SN-FROM-OPERATOR");
}

#ifdef KALDOR_README
// The first sh block of the README that is a script.
std::string factory_script() {
    std::string readme = slurp(KALDOR_README);
    size_t start = readme.find("```sh\n#!/bin/sh");
    if (start == std::string::npos) return {};
    start += 6;
    return readme.substr(start, readme.find("```", start) - start);
}

TEST_F(Batch, FactoryScriptFromTheReadme) {
    std::string script = factory_script();
    ASSERT_FALSE(script.empty());
    std::ofstream(dir_ / "factory.sh") << script;

    Result ok = shell("sh factory.sh sn-20240001 6622HVS3P025 'Lumara 3100 Pro'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "PASS: sn-20240001 / 6622HVS3P025 / Lumara 3100 Pro\n");
    auto m = machine();
    EXPECT_EQ(m->get("asset.serial"), "SN-20240001");
    EXPECT_EQ(m->get("asset.tag"), "6622HVS3P025");
    EXPECT_EQ(m->get("asset.model"), "Lumara 3100 Pro");

    m->set("fail.E81A", "86");
    Result refused = shell("sh factory.sh SN2 TAG2 M2");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "WRITE failed.  ErrorCode=0x86\nSN2\nFAIL: write serial (exit code 134)\n");
    m->set("fail.E81A", "none");

    Result too_long = shell("sh factory.sh SN3 " + std::string(33, 'T') + " M3");
    EXPECT_EQ(too_long.status, 1);
    EXPECT_TRUE(too_long.err.ends_with("FAIL: write asset tag (exit code 1)\n")) << too_long.err;
    EXPECT_EQ(machine()->get("asset.tag"), "6622HVS3P025");

    m->set("fail.E830", "86");
    Result model = shell("sh factory.sh SN5 TAG5 M5");
    EXPECT_TRUE(model.err.ends_with("FAIL: check model (exit code 134)\n")) << model.err;
}
#endif

}  // namespace

#endif
