// Snapshots, restores and diffs, with the built tools changing the machine in between.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tests/cli/command_runner.h"
#include "tests/support/case_name.h"
#include "vnotebook/machine_store.h"

namespace {

using namespace cli_test;
using nlohmann::json;

// Every file of the machine (snapshots and the lock aside), by name.
std::map<std::string, std::string> machine_files(const std::string& dir) {
    std::map<std::string, std::string> files;
    // The iterator does not descend, and the regular-file check drops directories, which is how
    // the snapshots folder stays out of the result. Contents are kept whole, so comparing two maps
    // compares names and bytes.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "lock")
            files[e.path().filename().string()] = batch::read_file(e.path());
    return files;
}

class Snapshots : public MachineTest {
  protected:
    // Runs a built tool on the test's machine. Unlike ok(), it accepts text on standard error and
    // checks the exit status alone.
    Result tool(const std::string& name, const std::vector<std::string>& args) const {
        Result r = batch::Test::run(std::string(TOOLS_DIR) + "/" + name, args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.out << r.err;
        return r;
    }
    // The offsets of area.bin that differ between two copies of it.
    static std::set<int> changed(const std::string& a, const std::string& b) {
        std::set<int> out;
        // Both strings must hold at least 256 bytes, as the index is not checked against their
        // length.
        for (int i = 0; i < 256; ++i)
            if (a[i] != b[i]) out.insert(i);
        return out;
    }
    std::string snapshot_dir(const std::string& name) const {
        return machine_ + "/snapshots/" + name;
    }
};

// The bytes a field holds are one line, with the old and new value as text where both are.
TEST_F(Snapshots, DiffNamesTheFieldADovelSwitchWroteWithItsOldAndNewText) {
    ok({"init"});
    EXPECT_EQ(ok({"snapshot", "before"}).out, machine_ + ": saved as snapshot before\n");
    tool("dovel", {"--wassettag", "HELLO"});
    // Builds the expected report for a given snapshot name. B0h-C3h spans 20 bytes, so HELLO is
    // followed by 15 blanks, and the whole field is shown although fewer bytes were written.
    auto since = [&](const std::string& name) {
        return "changes since snapshot \"" + name +
               "\"\n\narea\n"
               "  B0h-C3h  \"                    \" -> \"HELLO               \"  tesskar: ASSSET "
               "Tag, dovel: Asset Tag, dovel14: Asset Tag, kordu: Asset Tag\n";
    };
    EXPECT_EQ(ok({"diff", "before"}).out, since("before"));
    // The machine was made by init: the origin is the same state.
    EXPECT_EQ(ok({"diff"}).out, since("origin"));
}

// Values that are not text, a byte of its own, and bytes of no field side by side.
TEST_F(Snapshots, DiffShowsOtherValuesAsHexBytes) {
    ok({"init"});
    ok({"snapshot", "s"});
    ok({"poke", "0", "53FF"});   // the serial's second byte no longer text
    ok({"poke", "F0", "01"});    // one byte of a field
    ok({"poke", "0C", "4142"});  // no field
    // The lines come in order of offset, not in the order of the pokes. The first poke changes
    // just offset 1 (4E to FF), yet the line covers all ten bytes of the field, and one byte that
    // is not text turns both sides to hex. The two bytes outside a field share one line.
    EXPECT_EQ(ok({"diff", "s"}).out,
              "changes since snapshot \"s\"\n\narea\n"
              "  00h-09h  53 4E 30 30 30 30 30 30 30 31 -> 53 FF 30 30 30 30 30 30 30 31  "
              "tesskar: Serial number, dovel: Serial Number, dovel14: Serial Number, kordu: "
              "Serial Number\n"
              "  0Ch-0Dh  00 00 -> 41 42  (no field)\n"
              "  F0h  00 -> 01  tesskar: Keyboard Matrix, dovel: Notebook Model, dovel14: "
              "Notebook Model, kordu: Model ID\n");
}

// A tool run and the profile it starts from. The args must not be empty, because the test name is
// built from the first of them.
struct ToolRun {
    std::string profile, tool;
    std::vector<std::string> args;
};

class SnapshotsOfToolRuns : public Snapshots, public testing::WithParamInterface<ToolRun> {};

// Whatever the tool wrote, the diff has a line for each run of changed bytes and no other,
// each changed byte in one line; restore then gives the files back byte for byte.
TEST_P(SnapshotsOfToolRuns, DiffListsEveryChangedByteAndRestoreUndoesTheRun) {
    const ToolRun& c = GetParam();
    ok({"init", "--profile", c.profile});
    ok({"snapshot", "rehearsal"});
    // Taken after the snapshot and before the tool, so it is the state that restore must bring
    // back.
    const auto before = machine_files(machine_);
    tool(c.tool, c.args);
    const std::string after_area = file("area.bin");
    const std::set<int> expected = changed(before.at("area.bin"), after_area);
    // A tool that changed nothing would let the checks on listed offsets pass without testing
    // anything, so the test stops here.
    ASSERT_FALSE(expected.empty());

    std::set<int> listed;
    // Picks out the area lines of the report. For "  B0h-C3h  ..." group 1 is B0 and group 2 is
    // C3; for "  F0h  ..." group 2 stays unmatched. Groups 3 and 4 are the old and new value, and
    // headings and property lines do not match.
    const std::regex change(R"(  ([0-9A-F]{2})h(?:-([0-9A-F]{2})h)?  (.+) -> (.+)  \S.*)");
    for (const std::string& line : lines(ok({"diff", "rehearsal"}).out)) {
        std::smatch m;
        if (!std::regex_match(line, m, change)) continue;
        const int first = std::stoi(m[1], nullptr, 16);
        // A line without a range covers one byte, so its last offset equals its first: F0h gives
        // 240 for both.
        const int last = m[2].matched ? std::stoi(m[2], nullptr, 16) : first;
        EXPECT_NE(m[3], m[4]) << line;
        bool any = false;
        for (int offset = first; offset <= last; ++offset) {
            // The insert reports false when an earlier line already covered the offset, so
            // overlapping lines fail here.
            EXPECT_TRUE(listed.insert(offset).second) << line;
            any = any || expected.count(offset);
        }
        // A line may include unchanged bytes, since it spans a whole field, but at least one byte
        // in it must have changed.
        EXPECT_TRUE(any) << line;
    }
    // The other direction: no changed byte may be absent from the report.
    for (int offset : expected) EXPECT_TRUE(listed.count(offset)) << offset;

    EXPECT_EQ(ok({"restore", "rehearsal"}).out, machine_ + ": restored from snapshot rehearsal\n");
    EXPECT_EQ(machine_files(machine_), before);
    EXPECT_EQ(ok({"diff", "rehearsal"}).out, "no changes since snapshot \"rehearsal\"\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SnapshotsOfToolRuns,
    testing::Values(ToolRun{"default", "tesskar", {"/WZ"}},
                    ToolRun{"layout-nv", "tesskar", {"/WH", "F0", "F3", "01020304"}},
                    ToolRun{"default", "dovel", {"--wserialnum", "ABC123"}},
                    ToolRun{"dovel-g1", "dovel14", {"--wuuid", "00112233445566778899AABBCCDDEEFF"}},
                    ToolRun{"default", "kordu", {"/Ws", "40", "HELLO"}}),
    [](const auto& info) { return rig::case_name(info.param.tool + " " + info.param.args[0]); });

// A file the machine did not write is not one of its blobs: no diff, restore or init touches it.
TEST_F(Snapshots, RestorePutsBackPropertiesAndBlobsAndLeavesOtherFiles) {
    ok({"init", "--profile", "layout-ati"});
    // Gives the snapshot property values that differ from those of the next profile, so that the
    // diff and the restore have something to show for them.
    ok({"set", "ec.latency=7", "fail.5F01=86/2"});
    tool("kordu", {"/Ws", "40", "ONE"});  // kordu keeps its model data as a blob
    ok({"snapshot", "one"});
    const auto saved = machine_files(machine_);
    ASSERT_EQ(saved.count("model.bin"), 1u);

    ok({"init", "--profile", "kordu-tv"});  // every file replaced, the blob gone
    ok({"set", "ec.fault=no-answer"});
    std::ofstream(machine_ + "/extra.bin") << "not the machine's";
    // The report runs from the snapshot to the current state, so 7 -> 2 is the saved latency
    // followed by the one in force after the new init. The extra.bin file must not appear under
    // blobs.
    EXPECT_EQ(ok({"diff", "one"}).out,
              "changes since snapshot \"one\"\n\narea\n"
              "  40h-4Fh  \"ONE\" -> \"\"  tesskar: Warranty information, dovel: MotherBoard#, "
              "dovel14: Waranty Info, kordu: Warranty info.\n\n"
              "properties\n"
              "  profile: layout-ati -> kordu-tv\n"
              "  ec.fault: none -> no-answer\n"
              "  ec.latency: 7 -> 2\n"
              "  fail.5F01: 86/2 -> none\n"
              "  pci.00:00.0.subsystem: 1A2B:30B4 -> 1A2B:30D2\n"
              "  pci.01:05.0: 1002:5A62 -> none\n\n"
              "blobs\n"
              "  model: 8192 bytes -> none, 8192 bytes changed\n");

    ok({"restore", "one"});
    // Not const, because the foreign file is looked up and then erased; what is left must equal
    // the saved set, with model.bin back in it.
    auto after = machine_files(machine_);
    EXPECT_EQ(after["extra.bin"], "not the machine's");
    after.erase("extra.bin");
    EXPECT_EQ(after, saved);
    EXPECT_EQ(ok({"get", "ec.latency", "pci.01:05.0"}).out, "7\n1002:5A62\n");
}

// The copy a snapshot replaced is kept as one work folder, which the next save writes over.
TEST_F(Snapshots, SnapshotOfAnExistingNameReplacesItWhole) {
    ok({"snapshot", "s"});
    // The snapshot is replaced three times and ends up holding 43h, the letter C. The later poke
    // of 44h makes the machine differ, so finding C afterwards proves that the last copy was
    // restored.
    for (const char* byte : {"41", "42", "43"}) {
        ok({"poke", "0", byte});
        ok({"snapshot", "s"});
    }
    ok({"poke", "0", "44"});
    ok({"restore", "s"});
    EXPECT_EQ(file("area.bin")[0], 'C');
    std::set<std::string> left;
    size_t work_folders = 0;
    for (const auto& e : fs::directory_iterator(machine_ + "/snapshots")) {
        const std::string name = e.path().filename();
        // Work folders are told apart by their ".~" prefix. Three replacements must still leave a
        // single one, so old copies do not pile up.
        if (name.starts_with(".~"))
            ++work_folders;
        else
            left.insert(name);
    }
    EXPECT_EQ(left, (std::set<std::string>{"s"}));
    EXPECT_EQ(work_folders, 1u);
}

TEST_F(Snapshots, ListNamesEverySnapshotWithTheTimeItWasTaken) {
    // Made on first use: the profile stands for the origin.
    EXPECT_EQ(ok({"snapshots"}).out, "origin  profile default\n");
    ok({"snapshot", "b.2"});
    ok({"snapshot", "A_1-x"});
    auto rows = lines(ok({"snapshots"}).out);
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "origin  profile default");
    // A_1-x was taken second but is listed first: rows are ordered by name, with capitals before
    // small letters. The name column is 8 wide, the six letters of "origin" and two blanks, so
    // A_1-x gets three blanks and b.2 gets five.
    EXPECT_EQ(rows[1].substr(0, 8), "A_1-x   ");
    EXPECT_EQ(rows[2].substr(0, 8), "b.2     ");
    EXPECT_EQ(rows[1].size(), 8u + 20u) << rows[1];  // 2024-05-01T09:30:00Z
    // The time starts at column 8 and its date part takes 10 characters, which puts the T at index
    // 18.
    EXPECT_EQ(rows[1].substr(8 + 10, 1), "T");
    EXPECT_EQ(rows[1].back(), 'Z');
    ok({"init"});
    // After init the origin is sorted among the named snapshots and moves from the first row to
    // the last. The two earlier snapshots survive the init.
    EXPECT_EQ(lines(ok({"snapshots"}).out)[2].substr(0, 8), "origin  ");
}

TEST_F(Snapshots, OriginOfAMachineMadeOnFirstUseIsItsProfile) {
    // There is no init here, so this first command creates the machine, and the diff below has
    // only the profile to compare with. The byte 5A is the letter Z, shown at the head of the
    // 20-byte field.
    ok({"poke", "B0", "5A"});
    ok({"set", "ec.latency=3"});
    EXPECT_EQ(ok({"diff"}).out,
              "changes since snapshot \"origin\"\n\narea\n"
              "  B0h-C3h  \"                    \" -> \"Z                   \"  tesskar: ASSSET "
              "Tag, dovel: Asset Tag, dovel14: Asset Tag, kordu: Asset Tag\n\n"
              "properties\n  ec.latency: 2 -> 3\n");
    ok({"restore", "origin"});
    EXPECT_EQ(ok({"diff"}).out, "no changes since snapshot \"origin\"\n");
}

TEST_F(Snapshots, DiffAsJson) {
    ok({"init", "--profile", "layout-nv"});
    ok({"snapshot", "j"});
    ok({"poke", "D2", "58"});
    ok({"set", "smbios.board=XX00"});
    json d = json::parse(ok({"diff", "j", "--json"}).out);
    EXPECT_EQ(d["format"], 1);
    EXPECT_EQ(d["since"], "j");
    // Neither the poke nor the set changes the profile, so the entry is null.
    EXPECT_TRUE(d["profile"].is_null());
    ASSERT_EQ(d["area"].size(), 1u);
    EXPECT_EQ(d["area"][0]["offset"], "D2");
    // In JSON the values are hex digits even where the bytes are text: 20 is a blank and 58 the
    // letter X.
    EXPECT_EQ(d["area"][0]["before"], "20");
    EXPECT_EQ(d["area"][0]["after"], "58");
    // On this machine tesskar keeps the notebook model at D2h, as dovel does.
    EXPECT_EQ(d["area"][0]["fields"], json::parse(R"([{"tool":"tesskar","field":"Notebook Model"},
                              {"tool":"tesskar","field":"Notebook_Model"},
                              {"tool":"dovel","field":"Notebook Model"},
                              {"tool":"dovel14","field":"Notebook Model"},
                              {"tool":"kordu","field":"Model ID"}])"));
    EXPECT_EQ(d["properties"], json::parse(R"([{"key":"smbios.board","before":"LM31 Mainboard",
                                                "after":"XX00"}])"));
    // No changed blobs is an empty array, not null, so a reader can loop over it without a check.
    EXPECT_EQ(d["blobs"], json::array());
    EXPECT_EQ(json::parse(ok({"diff", "--json"}).out)["since"], "origin");
}

TEST_F(Snapshots, ShowAsJsonHoldsTheWholeMachine) {
    // Makes kordu store its model data, so that the machine has a blob to show.
    tool("kordu", {"/Ws", "40", "OK"});
    ok({"set", "fail.E81A=86/1"});
    json j = json::parse(ok({"show", "--json"}).out);
    EXPECT_EQ(j["format"], 1);
    EXPECT_EQ(j["machine"], machine_);
    EXPECT_EQ(j["profile"], "default");
    std::string hex;
    // The loop variable has to be unsigned: a plain char may be negative from 80h up, and its
    // widened value would print as eight digits, of which the buffer keeps just the leading FF.
    for (unsigned char b : file("area.bin")) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    EXPECT_EQ(j["area"], hex);
    for (const std::string& kv : lines(ok({"get"}).out)) {
        // Without keys, get prints key=value lines. The split is at the first equals sign, so a
        // value may contain more of them.
        size_t eq = kv.find('=');
        EXPECT_EQ(j["properties"][kv.substr(0, eq)], kv.substr(eq + 1)) << kv;
    }
    // The loop proves that no property is missing from the JSON; equal counts prove that it holds
    // no extra one.
    EXPECT_EQ(j["properties"].size(), lines(ok({"get"}).out).size());
    ASSERT_TRUE(j["blobs"].contains("model"));
    // Blobs are hex as well, two digits to a byte, so 8192 bytes would give 16384 characters.
    EXPECT_EQ(j["blobs"]["model"].get<std::string>().size(), 2 * file("model.bin").size());
}

// One refused command. The first member also supplies the test name, and the last is text that the
// error message must contain.
struct BadSnapshot {
    std::string what;
    std::vector<std::string> args;
    std::string file, content;  // written into snapshot "s" before the command; empty: none
    std::string named;
};

class SnapshotRefusals : public Snapshots, public testing::WithParamInterface<BadSnapshot> {};

TEST_P(SnapshotRefusals, ExitTwoWithOneLineAndChangeNothing) {
    const BadSnapshot& c = GetParam();
    ok({"init"});
    ok({"snapshot", "s"});
    // Makes the machine differ from the snapshot, so a restore that went ahead in spite of the
    // error would be noticed.
    ok({"poke", "0", "41"});
    // Opening the stream empties an existing file, so the content replaces it entirely. The
    // temporary stream is closed at the end of the statement, before the command reads the file.
    if (!c.file.empty()) std::ofstream(snapshot_dir("s") + "/" + c.file) << c.content;
    const auto before = machine_files(machine_);
    const auto snapshot = machine_files(snapshot_dir("s"));

    Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("vnotebook: ")) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(machine_files(machine_), before);
    EXPECT_EQ(machine_files(snapshot_dir("s")), snapshot);
    // A refused restore must not leave its staging directory behind, because the next open looks
    // at it.
    EXPECT_FALSE(fs::exists(machine_ + "/.restore"));
}

// The cases cover names, manifests and file contents. In "cut short" the manifest is left alone
// and area.bin shrinks to the five letters of "short", hence the 5 bytes in the message. The
// 300-letter name must be refused as a bad name, quoted in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRefusals,
    testing::Values(
        BadSnapshot{"unknown", {"restore", "nope"}, "", "", "no snapshot \"nope\""},
        BadSnapshot{"unknown diff", {"diff", "nope"}, "", "", "no snapshot \"nope\""},
        BadSnapshot{"other format",
                    {"restore", "s"},
                    "manifest.json",
                    R"({"format": 2, "files": {}})",
                    "format 2"},
        BadSnapshot{"not a manifest", {"restore", "s"}, "manifest.json", "[]", "manifest"},
        BadSnapshot{"cut short", {"restore", "s"}, "area.bin", "short", "area.bin has 5 bytes"},
        BadSnapshot{"file outside",
                    {"restore", "s"},
                    "manifest.json",
                    R"({"format": 1, "files": {"../machine.json": 10}})",
                    "bad file \"../machine.json\""},
        BadSnapshot{"no area",
                    {"restore", "s"},
                    "manifest.json",
                    R"({"format": 1, "files": {}})",
                    "area.bin missing"},
        BadSnapshot{"settings that do not parse",
                    {"diff", "s"},
                    "machine.json",
                    R"({"format": 1, "properties": {"ec.fault": "often"}})",
                    "machine.json"},
        BadSnapshot{"path name", {"snapshot", "a/b"}, "", "", "bad snapshot name \"a/b\""},
        BadSnapshot{"dot dot", {"restore", ".."}, "", "", "bad snapshot name \"..\""},
        BadSnapshot{"empty", {"snapshot", ""}, "", "", "bad snapshot name \"\""},
        BadSnapshot{"blank", {"diff", "a b"}, "", "", "bad snapshot name \"a b\""},
        BadSnapshot{"longer than a file name",
                    {"snapshot", std::string(300, 'n')},
                    "",
                    "",
                    "bad snapshot name \"" + std::string(300, 'n') + "\""},
        BadSnapshot{"origin is init's", {"snapshot", "origin"}, "", "", "init"},
        BadSnapshot{"no name", {"restore"}, "", "", "NAME"}),
    [](const auto& info) { return rig::case_name(info.param.what); });

// A manifest that agrees with a short area.bin: the area's own size is checked too.
TEST_F(Snapshots, RestoreOfAShortAreaTheManifestAgreesWithIsExitTwo) {
    ok({"init"});
    ok({"snapshot", "s"});
    std::ofstream(snapshot_dir("s") + "/area.bin") << std::string(255, 'x');
    std::string manifest = batch::read_file(snapshot_dir("s") + "/manifest.json");
    // Has to match the manifest's own spacing exactly. If the text is not found, the assertion
    // stops the test before replace is called with an invalid position.
    const std::string listed = "\"area.bin\": 256";
    const size_t at = manifest.find(listed);
    ASSERT_NE(at, std::string::npos) << manifest;
    manifest.replace(at, listed.size(), "\"area.bin\": 255");
    std::ofstream(snapshot_dir("s") + "/manifest.json") << manifest;
    const auto before = machine_files(machine_);
    Result r = run({"restore", "s"});
    EXPECT_EQ(r.status, 2);
    // Both the file and its manifest entry say 255, so a check of one against the other finds
    // nothing; the message must come from the fixed size of 256.
    EXPECT_NE(r.err.find("area.bin has 255 bytes, expected 256"), std::string::npos) << r.err;
    EXPECT_EQ(machine_files(machine_), before);
}

TEST_F(Snapshots, SnapshotWhereNoneCanBeWrittenIsExitTwo) {
    // The machine directory is made on first use, so a command has to run before a file can be put
    // into it.
    ok({"poke", "0", "41"});
    std::ofstream(machine_ + "/snapshots") << "a file in the way";
    // The file named snapshots is a regular one and therefore part of this map, so the comparison
    // at the end also proves that it was not replaced.
    const auto before = machine_files(machine_);
    Result r = run({"snapshot", "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vnotebook: cannot make " + machine_ + "/snapshots: Not a directory\n");
    EXPECT_EQ(machine_files(machine_), before);
}

// A restore commits its new set of files by their list; a run killed after that point is
// carried through by the next open, one killed before it leaves the old machine.
TEST_F(Snapshots, ReplacementCutShortIsCompletedOrDiscardedOnTheNextOpen) {
    ok({"init"});
    ok({"poke", "0", "41"});
    std::ofstream(machine_ + "/stale.bin") << "x";
    const std::string stage = machine_ + "/.restore";
    // Lays out a staging directory as an interrupted restore would leave it, without a commit
    // list. The settings are the machine's current ones, so the area content alone tells which set
    // of files won.
    auto stage_files = [&](const std::string& area) {
        fs::create_directory(stage);
        std::ofstream(stage + "/area.bin") << area;
        std::ofstream(stage + "/machine.json") << file("machine.json");
    };

    stage_files(std::string(256, 'U'));  // no commit list: never committed
    // Any command that opens the machine will do; peek is used for the recovery it sets off.
    // Offset 0 must still be the A poked above, not the staged U.
    ok({"peek", "0"});
    EXPECT_EQ(file("area.bin")[0], 'A');
    EXPECT_TRUE(fs::exists(machine_ + "/stale.bin"));
    EXPECT_FALSE(fs::exists(stage));

    stage_files(std::string(256, 'C'));
    // Plain names are files to move into place, a leading minus marks one to delete, and "end"
    // closes the list. Seen from the staging directory, "../lock" is the machine's own lock file.
    std::ofstream(stage + "/commit") << "area.bin\nmachine.json\n../lock\n-stale.bin\nend\n";
    // With area.bin already moved, the list names a file that is no longer staged. Recovery has to
    // accept that and carry on with the remaining entries.
    fs::rename(stage + "/area.bin", machine_ + "/area.bin");  // the first rename was done
    ok({"peek", "0"});
    EXPECT_EQ(file("area.bin"), std::string(256, 'C'));
    EXPECT_FALSE(fs::exists(machine_ + "/stale.bin"));  // a blob the list removes
    EXPECT_TRUE(fs::exists(machine_ + "/lock"));        // names from the list are checked
    EXPECT_FALSE(fs::exists(stage));
}

}  // namespace
