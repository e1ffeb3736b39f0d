/*
 * Checks that a machine rebuilt from a capture behaves like the one it was taken from. The
 * parameterised suite makes a machine directory for a case, captures it through a Board, creates a
 * second directory from the captured files, then runs the same read commands on both and compares
 * output, errors and exit status. The remaining tests work on in-memory machines: they parse the
 * captured machine.json to check individual settings, and they check which target directories a
 * capture accepts.
 */
#include "cli/capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/batch.h"
#include "vnotebook/board.h"
#include "vnotebook/machine_store.h"

namespace {

namespace fs = std::filesystem;
using Settings = std::vector<std::pair<std::string, std::string>>;

std::string tool(const std::string& name) {
    return std::string(TOOLS_DIR) + "/" + name;
}

// One tool invocation. The keys text is handed over in VNOTEBOOK_KEYS; when it is empty the
// variable is not added to the environment at all.
struct ReadCommand {
    std::string program;
    std::vector<std::string> args;
    std::string keys;
};

// Read commands of every tool, including their refusals and failure paths.
const std::vector<ReadCommand> kReadCommands = {
    {"tesskar", {"/RE"}, ""},
    {"tesskar", {"/RD", "00", "FF"}, ""},
    {"dovel", {}, "1"},
    {"dovel14", {}, "1"},
    {"kordu", {"/Rh", "00", "FF"}, ""},
    {"kaldor", {"READ", "SERIAL"}, ""},
    {"kaldor", {"READ", "ASSET"}, ""},
    {"kaldor", {"READ", "MODEL"}, ""},
    {"kaldor", {"READ", "ID"}, ""},
    {"kaldor", {"READ", "SKU"}, ""},
    {"kaldor", {"READ", "MBSN"}, ""},
    {"kaldor", {"READ", "TPM"}, ""},
    {"kaldor", {"READ", "VPRO"}, ""},
    {"kaldor", {"READ", "CHANID"}, ""},
    {"kaldor", {"READ", "WALLPAPER"}, ""},
};

struct Case {
    const char* name;
    const char* profile;
    Settings settings;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it
// must stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Machines as a capture meets them: answering everything, with a silent controller and
// refused firmware functions, without SMBIOS, and with the other model layouts.
const Case kCases[] = {
    {"Default", "default", {}},
    {"SilentControllerAndRefusedFunctions",
     "layout-ati",
     {{"ec.fault", "no-answer"},
      {"fail.5F01", "86"},
      {"fail.9610.0298", "86"},
      {"fail.E819", "86"},
      {"fail.E854.0", "86"},
      {"fail.EA39.0", "86"},
      {"smbios.board", "TS21 Board"}}},
    {"BoardOffTheList",
     "default",
     {{"smbios.maker", "Other Maker"}, {"smbios.board", "ZZ90 Board"}}},
    {"NoSmbiosNoModelData",
     "unsupported",
     {{"smbios.present", "false"}, {"fail.9610.0098", "86"}, {"fail.D820", "84"}}},
    {"NvidiaLayoutOtherSignatures",
     "layout-nv",
     {{"rom.signature", "KB3"},
      {"model.signature", "80,400"},
      {"asset.tpm", "on"},
      {"asset.tag", "ASSET-42"},
      {"asset.channel", "07"}}},
};

class Capture : public batch::Test, public ::testing::WithParamInterface<Case> {
  protected:
    std::string original() const { return (dir() / "original").string(); }
    std::string captured() const { return (dir() / "captured").string(); }

    // Writes the case's machine to disk. The handle is local and gone on return, so
    // capture_original and the tools start from what was stored in the directory.
    void make_original() {
        auto m = vnotebook::MachineDirectory::create(original(), GetParam().profile);
        m->set_all(GetParam().settings);
        // Offsets 0 to 5 get three letters, then FE, 00 and 7F, so a capture that treated the area
        // as text or stopped at a zero byte would show up in the comparison.
        m->write_area(0, std::vector<uint8_t>{'C', 'A', 'P', 0xFE, 0x00, 0x7F});
    }

    // Needs make_original to have run. The base profile handed to the capture is "default" for all
    // cases, even where the machine was made from another one, so the differences have to travel
    // in the captured files.
    vnotebook::MachineFiles capture_original() {
        auto m = vnotebook::MachineDirectory::open(original());
        vnotebook::Board board(*m);
        return cli::capture_machine(board, "default");
    }

    batch::Result run_on(const std::string& machine, const ReadCommand& r) {
        batch::Env env = {{"VNOTEBOOK", machine}};
        if (!r.keys.empty()) env.emplace_back("VNOTEBOOK_KEYS", r.keys);
        return batch::run({tool(r.program), r.args, env, dir().string()});
    }
};

TEST_P(Capture, ReadCommandsPrintTheSameOnTheCaptureAsOnTheMachine) {
    make_original();
    vnotebook::MachineDirectory::create(captured(), capture_original());
    for (const ReadCommand& r : kReadCommands) {
        std::string line = r.program;
        for (const auto& a : r.args) line += " " + a;
        // The declarators are initialised from left to right, so the original machine runs first.
        // Both runs share one working directory and differ only in VNOTEBOOK.
        batch::Result want = run_on(original(), r), got = run_on(captured(), r);
        EXPECT_EQ(got.out, want.out) << line;
        EXPECT_EQ(got.err, want.err) << line;
        EXPECT_EQ(got.status, want.status) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, Capture, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CaptureFaults : public batch::Test {};

TEST_F(CaptureFaults, SilentControllerAndRefusalsBecomeFaultProperties) {
    auto m = vnotebook::Machine::in_memory("default");
    m->set_all({{"ec.fault", "no-answer"},
                {"fail.5F01", "86"},
                {"fail.E800", "86"},
                {"smbios.present", "false"}});
    vnotebook::Board board(*m);
    auto files = cli::capture_machine(board, "default");
    auto settings = vnotebook::parse_machine_settings(files.at("machine.json"), "capture");
    EXPECT_EQ(settings.values.get("ec.fault"), "no-answer");
    EXPECT_EQ(settings.values.get("fail.5F01"), "86");
    EXPECT_EQ(settings.values.get("fail.E800"), "86");
    EXPECT_EQ(settings.values.get("smbios.present"), "false");
    // E819 was not made to fail, so it has to read "none"; this catches a capture that marks
    // functions as refused indiscriminately.
    EXPECT_EQ(settings.values.get("fail.E819"), "none");
}

TEST_F(CaptureFaults, TakesTheBaseBoardStringsAndTheSignatureFromTheRom) {
    auto m = vnotebook::Machine::in_memory("layout-bridge");
    m->set_all(
        {{"smbios.maker", "Maker Inc."}, {"smbios.board", "QQ12 Rev A"}, {"rom.signature", "K7"}});
    vnotebook::Board board(*m);
    auto settings = vnotebook::parse_machine_settings(
        cli::capture_machine(board, "default").at("machine.json"), "capture");
    EXPECT_EQ(settings.values.get("smbios.maker"), "Maker Inc.");
    EXPECT_EQ(settings.values.get("smbios.board"), "QQ12 Rev A");
    // The two-character signature "K7" comes back as three characters, padded with a blank.
    EXPECT_EQ(settings.values.get("rom.signature"), "K7 ");
    // The expected values are read from the source machine instead of being spelled out, so they
    // follow the layout-bridge profile if it changes.
    for (const char* key : {"pci.00:00.0", "pci.00:00.0.subsystem", "pci.01:00.0", "pci.01:05.0",
                            "pci.01:05.0.subsystem"})
        EXPECT_EQ(settings.values.get(key), m->get(key)) << key;
}

TEST_F(CaptureFaults, RefusesADirectoryThatHoldsSomethingElse) {
    const fs::path target = dir() / "photos";
    fs::create_directory(target);
    std::ofstream(target / "holiday.jpg") << "not a machine";
    auto m = vnotebook::Machine::in_memory("default");
    vnotebook::Board board(*m);
    pc::StringOut out;
    EXPECT_THROW(cli::capture(target.string(), board, "default", out), vnotebook::BadInput);
    EXPECT_EQ(batch::read_file(target / "holiday.jpg"), "not a machine");
    // The refusal has to come before anything is written: the foreign file keeps its content and
    // no area.bin appears beside it.
    EXPECT_FALSE(fs::exists(target / "area.bin"));

    // An empty directory and an existing machine are fine.
    const fs::path empty = dir() / "empty";
    fs::create_directory(empty);
    cli::capture(empty.string(), board, "default", out);
    EXPECT_TRUE(fs::exists(empty / "machine.json"));
    // The directory now holds the machine written by the call above, so this second capture covers
    // overwriting an existing machine; a throw would fail the test.
    cli::capture(empty.string(), board, "default", out);
}

}  // namespace
