// The built program run as a batch file runs it: environment, streams, exit codes, and the
// factory script of kaldor's README.
#include "tests/support/batch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vnotebook/machine.h"

#ifdef KALDOR_BINARY

namespace {

using batch::Result;

class Batch : public batch::Test {
  protected:
    // Runs kaldor in the work directory against the machine there.
    Result kaldor(const std::vector<std::string>& args, const std::string& input = "") const {
        return run(KALDOR_BINARY, args, {}, input);
    }
    // Runs a script with sh, kaldor named by KALDOR.
    Result sh(const std::vector<std::string>& args) const {
        return run("/bin/sh", args, {{"KALDOR", KALDOR_BINARY}});
    }
    // Opens the directory anew on each call, so a check made through it reads what the finished
    // kaldor process left there.
    std::unique_ptr<vnotebook::Machine> machine() {
        return vnotebook::Machine::open_directory(machine_dir());
    }
};

const std::string kBanner = "\nAssets Utility Version 1.02\n";

TEST_F(Batch, ProgramKeepsItsStreamsAndExitCodeApart) {
    Result r = kaldor({"write", "serial", "sn-42"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "done.\n");
    EXPECT_EQ(machine()->get("asset.serial"), "SN-42");

    // The fault value is hexadecimal, so 86 comes back as exit code 134. The report goes to the
    // error stream and leaves only the banner on the output.
    machine()->set("fail.D821", "86");
    r = kaldor({"write", "asset", "TAG1"});
    EXPECT_EQ(r.status, 134);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "WRITE failed.  ErrorCode=0x86\nTAG1\n");

    r = kaldor({"read", "vpro"});
    EXPECT_EQ(r.status, 255);
}

TEST_F(Batch, GenerateReadsStandardInput) {
    Result r = kaldor({"generate", "serial", "SN.TXT"}, "sn-from-operator\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "\nEnter Serial Tag: done.\n");
    // The file keeps the operator's lower case and gets a DOS line end; the capitals appear once
    // write has taken the serial from the file.
    EXPECT_EQ(file("SN.TXT"), "sn-from-operator\r\n");
    EXPECT_EQ(kaldor({"write", "serial", "SN.TXT"}).status, 0);
    EXPECT_EQ(machine()->get("asset.serial"), "SN-FROM-OPERATOR");
}

#ifdef KALDOR_README
// The first sh block of the README that is a script.
std::string factory_script() {
    std::string readme = batch::read_file(KALDOR_README);
    size_t start = readme.find("```sh\n#!/bin/sh");
    if (start == std::string::npos) return {};
    // Skips the six characters of the opening fence and its newline, so the script begins at its
    // #! line. Without a closing fence the rest of the README is taken.
    start += 6;
    return readme.substr(start, readme.find("```", start) - start);
}

TEST_F(Batch, FactoryScriptFromTheReadme) {
    std::string script = factory_script();
    ASSERT_FALSE(script.empty());
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before sh opens it.
    std::ofstream(dir() / "factory.sh") << script;

    Result ok = sh({"factory.sh", "sn-20240001", "6622HVS3P025", "Lumara 3100 Pro"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "PASS: sn-20240001 / 6622HVS3P025 / Lumara 3100 Pro\n");
    auto m = machine();
    EXPECT_EQ(m->get("asset.serial"), "SN-20240001");
    EXPECT_EQ(m->get("asset.tag"), "6622HVS3P025");
    EXPECT_EQ(m->get("asset.model"), "Lumara 3100 Pro");

    m->set("fail.E81A", "86");
    Result refused = sh({"factory.sh", "SN2", "TAG2", "M2"});
    // The script exits with its own 1; kaldor's 134 appears only in the FAIL line.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "WRITE failed.  ErrorCode=0x86\nSN2\nFAIL: write serial (exit code 134)\n");
    // Clears the fault, or the next run would stop at the serial and not reach the asset tag.
    m->set("fail.E81A", "none");

    Result too_long = sh({"factory.sh", "SN3", std::string(33, 'T'), "M3"});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_TRUE(too_long.err.ends_with("FAIL: write asset tag (exit code 1)\n")) << too_long.err;
    EXPECT_EQ(machine()->get("asset.tag"), "6622HVS3P025");

    // E830h is the model read, so the script gets through its writes and fails at the check that
    // follows them.
    m->set("fail.E830", "86");
    Result model = sh({"factory.sh", "SN5", "TAG5", "M5"});
    EXPECT_TRUE(model.err.ends_with("FAIL: check model (exit code 134)\n")) << model.err;
}
#endif

}  // namespace

#endif
