/*
 * Drives the vnotebook command line as a user would and checks its exit status, standard output
 * and standard error. State passes between commands through the directory machine_, where
 * machine.json holds the properties and area.bin the 256 bytes, so a test builds its state with
 * some commands and reads it back with others or straight from the files. Expected listings of
 * profiles and properties are built from the library's own tables, so an entry added there is
 * covered without a change here. Bad command lines go through a parameterized suite that also
 * compares both machine files before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"
#include "tests/support/case_name.h"
#include "vnotebook/profiles.h"
#include "vnotebook/properties.h"

namespace {

using namespace cli_test;

using VnotebookCommand = MachineTest;

// The poke and the set dirty both machine files between the two inits, so a second init that kept
// anything of the old machine would show up in one of them.
TEST_F(VnotebookCommand, InitMakesTheMachineFromTheProfileAndStartsOver) {
    EXPECT_EQ(ok({"init", "--profile", "layout-nv"}).out,
              machine_ + ": made from profile layout-nv\n");
    EXPECT_EQ(ok({"get", "pci.01:00.0"}).out, "10DE:0407\n");
    ok({"poke", "0", "FF"});
    ok({"set", "ec.latency=9"});

    EXPECT_EQ(ok({"init"}).out, machine_ + ": made from profile default\n");
    // Both answers differ from the layout-nv machine: the card at 01:00.0 is gone, and the latency
    // of 9 is back at 2.
    EXPECT_EQ(ok({"get", "pci.01:00.0", "ec.latency"}).out, "none\n2\n");
    // Comparing the whole file with the library's image also proves that the FF poked at offset 0
    // is gone.
    const vnotebook::Area area = vnotebook::profile_image("default").area;
    EXPECT_EQ(file("area.bin"), std::string(area.begin(), area.end()));
}

// No init comes first: the get itself has to make the machine directory with both of its files.
TEST_F(VnotebookCommand, FirstUseMakesTheDefaultMachine) {
    EXPECT_EQ(ok({"get", "smbios.board", "rom.signature"}).out, "LM31 Mainboard\nOS0\n");
    EXPECT_EQ(fs::file_size(machine_ + "/area.bin"), 256u);
    EXPECT_TRUE(fs::exists(machine_ + "/machine.json"));
}

TEST_F(VnotebookCommand, ProfilesListsEveryProfileByName) {
    auto rows = lines(ok({"profiles"}).out);
    // An ASSERT, because the loop indexes rows and profiles() with the same i and so needs equal
    // lengths and the same order.
    ASSERT_EQ(rows.size(), vnotebook::profiles().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& p = vnotebook::profiles()[i];
        // The blank after the name is part of the comparison, so a longer name that merely begins
        // with this one does not pass.
        EXPECT_EQ(rows[i].substr(0, p.name.size() + 1), p.name + " ");
        EXPECT_TRUE(rows[i].ends_with(p.description)) << rows[i];
    }
    EXPECT_FALSE(fs::exists(machine_));  // listing needs no machine
}

TEST_F(VnotebookCommand, ShowGivesIdentityValuesAndTheAreaDump) {
    ok({"init", "--profile", "kordu-tv"});
    ok({"set", "fail.5F01=86/2"});
    auto rows = lines(ok({"show"}).out);
    // Three rows of heading and eighteen at the end (a blank, "area" and 16 dump rows) make 21.
    // With fewer, the iterator range taken for values below would run backwards.
    ASSERT_GE(rows.size(), 4u + 17u);
    EXPECT_EQ(rows[0], "machine  " + machine_);
    EXPECT_EQ(rows[1], "profile  kordu-tv");
    EXPECT_EQ(rows[2], "");
    // The number of property rows is not fixed, so they are whatever lies between the three rows
    // counted from the front and the eighteen counted from the back.
    auto values = std::vector<std::string>(rows.begin() + 3, rows.end() - 18);
    EXPECT_NE(std::ranges::find(values, "fail.5F01=86/2"), values.end());
    EXPECT_NE(std::ranges::find(values, "pci.00:00.0.subsystem=1A2B:30D2"), values.end());
    EXPECT_NE(std::ranges::find(values, "ec.fault=none"), values.end());
    EXPECT_EQ(rows.end()[-18], "");
    EXPECT_EQ(rows.end()[-17], "area");
    EXPECT_EQ(rows.end()[-16],
              "00  53 4E 30 30 30 30 30 30 30 31 00 00 00 00 00 00  SN00000001......");
    // Dump rows are 16 bytes each and the last is F0, so the fourth from the end is C0. In its
    // text column the four 20h bytes appear as blanks and the 00h as a dot.
    EXPECT_EQ(rows.end()[-4],
              "C0  20 20 20 20 00 4C 75 6D 61 72 61 20 33 31 30 30      .Lumara 3100");
    EXPECT_EQ(rows.end()[-1],
              "F0  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................");
}

TEST_F(VnotebookCommand, SetThenGet) {
    // Only the first "=" separates key from value, so ec.fault gets "late=0x1f". The number is
    // stored in one spelling, which is why it reads back as late=1F.
    ok({"set", "ec.fault=late=0x1f", "ec.latency=3", "smbios.board=TS30 Board x"});
    EXPECT_EQ(ok({"get", "ec.fault", "ec.latency", "smbios.board"}).out,
              "late=1F\n3\nTS30 Board x\n");
    // Without keys, get prints KEY=value lines; with keys it prints the bare values in the order
    // asked.
    auto all = lines(ok({"get"}).out);
    EXPECT_NE(std::ranges::find(all, "ec.fault=late=1F"), all.end());
    EXPECT_NE(std::ranges::find(all, "smbios.present=true"), all.end());
    EXPECT_EQ(ok({"set", "ec.fault=none"}).out, "");
    // Setting ec.fault back to none takes its key out of machine.json altogether instead of
    // writing the word none.
    EXPECT_EQ(file("machine.json").find("ec.fault"), std::string::npos);
}

TEST_F(VnotebookCommand, PokeThenPeek) {
    ok({"poke", "10", "414243"});
    // Offsets and bytes are hexadecimal with or without 0x. These two bytes end exactly at FFh,
    // the last place a two-byte poke can go.
    ok({"poke", "0xFE", "0x5AA5"});
    EXPECT_EQ(file("area.bin").substr(0x10, 3), "ABC");
    EXPECT_EQ(file("area.bin").substr(0xFE), "\x5A\xA5");
    // A byte takes three columns in the dump. Three of 16 shown leave 13 * 3 blanks, which keeps
    // the text column where a full row has it.
    const std::string pad(13 * 3, ' ');
    EXPECT_EQ(ok({"peek", "10", "3"}).out, "10  41 42 43" + pad + "  ABC\n");
    // The row starts at the offset asked for, 11h, and not at the multiple of 16 below it. Without
    // a count one byte is shown.
    EXPECT_EQ(ok({"peek", "0x11"}).out, "11  42" + std::string(15 * 3, ' ') + "  B\n");
    EXPECT_EQ(ok({"peek", "FE", "2"}).out, "FE  5A A5" + std::string(14 * 3, ' ') + "  Z.\n");
    // Only 20h-7Eh are shown as themselves; DEL is a control character too.
    ok({"poke", "E0", "1F207E7F"});
    EXPECT_EQ(ok({"peek", "E0", "4"}).out,
              "E0  1F 20 7E 7F" + std::string(12 * 3, ' ') + "  . ~.\n");
    // The count is hexadecimal too: 14h is 20 bytes, 16 on row B0 and 4 on row C0.
    auto b0 = lines(ok({"peek", "B0", "14"}).out);
    ASSERT_EQ(b0.size(), 2u);
    // The six blanks at the end are the two that separate the columns and four for the 20h bytes
    // themselves, so trailing blanks must not be trimmed.
    EXPECT_EQ(b0[1], "C0  20 20 20 20" + std::string(12 * 3, ' ') + "      ");
    auto whole = lines(ok({"peek"}).out);
    ASSERT_EQ(whole.size(), 16u);
    EXPECT_EQ(whole[1], "10  41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00  ABC.............");
}

TEST_F(VnotebookCommand, HelpNamesEveryCommandAndProperty) {
    std::string text = ok({"help"}).out;
    for (const char* c :
         {"init [--profile NAME]", "profiles", "show", "get [KEY...]", "set KEY=VALUE",
          "peek [OFFSET [COUNT]]", "poke OFFSET HEXBYTES", "snapshot NAME", "restore NAME",
          "snapshots", "diff [NAME] [--json]", "map [--tool NAME]", "show [--json]"})
        EXPECT_NE(text.find(c), std::string::npos) << c;
    for (const std::string& line : lines(text)) EXPECT_LE(line.size(), 96u) << line;
    for (const vnotebook::Property& p : vnotebook::all_properties()) {
        EXPECT_NE(text.find("  " + p.name + " [" + p.default_value + "]"), std::string::npos)
            << p.name;
        // The help follows the name, word for word, wrapped to the width of a terminal.
        std::istringstream words(p.help);
        // The search starts at the property's own heading and moves past each word found, so the
        // words must come in order. A match inside a longer word would still pass here; the
        // wrapping test below compares whole words.
        size_t at = text.find("  " + p.name + " [");
        for (std::string w; words >> w; at += w.size()) {
            at = text.find(w, at);
            ASSERT_NE(at, std::string::npos) << p.name << ": " << w;
        }
    }
}

// Each property's text under its name: its words in order, six blanks in, and each line as full
// as 96 columns allow (the next line's first word would not have fitted).
TEST_F(VnotebookCommand, HelpWrapsEachPropertyTextToFullLines) {
    const auto rows = lines(ok({"help"}).out);
    auto row = std::find(rows.begin(), rows.end(), "properties (default in brackets):");
    ASSERT_NE(row, rows.end());
    for (const vnotebook::Property& p : vnotebook::all_properties()) {
        // On entry row is the line before the property's heading: the section title at first,
        // later the last text line of the property before. The headings must therefore follow the
        // order of all_properties().
        ASSERT_NE(++row, rows.end());
        EXPECT_EQ(*row, "  " + p.name + " [" + p.default_value + "]");
        std::istringstream expected(p.help);
        std::vector<std::string> words, shown;
        for (std::string w; expected >> w;) words.push_back(w);
        std::string previous;
        // Looks one line ahead, so that row stays on the last line belonging to this property. The
        // next heading has only two blanks before its name and ends the loop.
        while (row + 1 != rows.end() && row[1].starts_with("      ")) {
            const std::string& line = *++row;
            EXPECT_NE(line[6], ' ') << line;
            std::istringstream in(line);
            std::string first;
            in >> first;
            if (!previous.empty()) {
                // The previous line's length includes its six blanks. After a line of 90 columns a
                // first word of 5 letters fails, since 90 + 1 + 5 is 96 and it would have fitted.
                // That no line exceeds 96 is checked in HelpNamesEveryCommandAndProperty.
                EXPECT_GT(previous.size() + 1 + first.size(), 96u) << line;
            }
            shown.push_back(first);
            for (std::string w; in >> w;) shown.push_back(w);
            EXPECT_FALSE(line.ends_with(' ')) << line;
            previous = line;
        }
        EXPECT_EQ(shown, words) << p.name;
    }
    // The properties are the last section of the help, so nothing may follow the last one's text.
    EXPECT_EQ(row + 1, rows.end());
}

TEST_F(VnotebookCommand, VersionIsThePackagesVersion) {
    // VNB_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
    EXPECT_EQ(ok({"--version"}).out, "vnotebook " VNB_VERSION "\n");
}

// help COMMAND and COMMAND --help are one text, in which every argument is described; --help
// alone is the text of help.
TEST_F(VnotebookCommand, HelpOfACommandIsItsOwnAndDescribesEveryArgument) {
    EXPECT_EQ(ok({"--help"}).out, ok({"help"}).out);
    for (const char* command : {"init", "capture", "profiles", "show", "get", "set", "peek", "poke",
                                "help", "snapshot", "restore", "snapshots", "diff", "map"}) {
        SCOPED_TRACE(command);
        const std::string text = ok({"help", command}).out;
        EXPECT_EQ(text, ok({command, "--help"}).out);
        EXPECT_NE(text.find(std::string("Usage: vnotebook ") + command), std::string::npos);
        // Two blanks, the argument's name and type, a gap of at least two blanks, then some text.
        // An argument without a description has nothing after the gap and does not match.
        const std::regex described(R"(  \S.*\S {2,}\S.*)");
        bool arguments = false;
        for (const std::string& line : lines(text)) {
            if (line == "Positionals:" || line == "Options:") arguments = true;
            // Rows before the first heading are the summary and the usage line, which are not
            // arguments. The headings themselves and blank lines do not begin with two blanks and
            // are passed over as well.
            if (!arguments || !line.starts_with("  ")) continue;
            EXPECT_TRUE(std::regex_match(line, described)) << line;
        }
    }
    // A command named after "--" is still one.
    EXPECT_EQ(ok({"help", "--", "show"}).out, ok({"show", "--help"}).out);
    EXPECT_FALSE(fs::exists(machine_));  // help needs no machine
}

// A command's help, column for column: usage (optional positionals in brackets, a list with
// "...", a bounded one with its least count), then each argument with its type, its default
// and whether it is required.
TEST_F(VnotebookCommand, CommandHelpIsLaidOutInColumns) {
    EXPECT_EQ(ok({"help", "init"}).out,
              "make the machine anew from a profile\n"
              "Usage: vnotebook init [OPTIONS]\n"
              "\n"
              "Options:\n"
              "  -h,--help                         Print this help message and exit\n"
              "  --profile NAME=default            the profile to make it from (see: vnotebook "
              "profiles)\n"
              "\n");
    EXPECT_EQ(ok({"set", "--help"}).out,
              "change properties\n"
              "Usage: vnotebook set [OPTIONS] KEY=VALUE...\n"
              "\n"
              "Positionals:\n"
              "  KEY=VALUE TEXT ... REQUIRED       a property and its new value; all are checked "
              "first\n"
              "\n"
              "Options:\n"
              "  -h,--help                         Print this help message and exit\n"
              "\n");
    // A leading -h followed by a command gives that command's help. The ten lines include the
    // blank one that closes the text.
    const auto peek = lines(ok({"-h", "peek"}).out);
    ASSERT_EQ(peek.size(), 10u);
    EXPECT_EQ(peek[1], "Usage: vnotebook peek [OPTIONS] [OFFSET COUNT(0x)]");
    EXPECT_EQ(peek[4],
              "  OFFSET COUNT TEXT                 the first byte and how many (hex; none: "
              "the whole area, OFFSET alone: one byte)");
    EXPECT_EQ(peek[8],
              "  --json                            machine-readable output (shapes in "
              "vnotebook(1))");
    // The x bundled behind -h is not complained about: the help is printed first.
    EXPECT_EQ(lines(ok({"poke", "-hx"}).out)[1], "Usage: vnotebook poke [OPTIONS] OFFSET HEXBYTES");
}

// How words are taken, as scripts have relied on: a flag's value, a list in brackets, a value
// after "=" or in the next word, "--" ending the options, and what is left over (listed last
// word first) or missing.
TEST_F(VnotebookCommand, ArgumentsAreReadByTheCommandsRules) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out_or_error;  // standard output; on status 2, standard error's line
    } rows[] = {
        {{"get", "--json=false", "ec.latency", "ec.fault"}, 0, "2\nnone\n"},
        {{"get", "[ec.latency,ec.fault]"}, 0, "2\nnone\n"},
        {{"--version", "x"}, 0, "vnotebook " VNB_VERSION "\n"},
        {{}, 2, "A subcommand is required"},
        {{"-x"}, 2, "A subcommand is required"},
        {{"--", "show"}, 2, "A subcommand is required"},
        {{"poke"}, 2, "OFFSET is required"},
        {{"show", "a", "b"}, 2, "The following arguments were not expected: b a"},
        {{"show", "--version"}, 2, "The following argument was not expected: --version"},
        {{"--json", "show"}, 2, "The following argument was not expected: --json"},
        {{"show", "++", "x"}, 2, "The following argument was not expected: x"},
        {{"peek", "--", "1", "2"}, 2, "The following arguments were not expected: 2 1"},
        {{"diff", "--", "s", "x"}, 2, "The following arguments were not expected: x --"},
        {{"peek", "1", "2", "3"}, 2, "OFFSET COUNT: At Most 2 required but received 3"},
        {{"map", "--tool", "a", "--tool=b"}, 2, "--tool: At Most 1 required but received 2"},
        {{"init", "--profile"}, 2, "--profile: 1 required NAME missing"},
        {{"get", "--json=no", "--json=foo"}, 2, "Could not convert: --json = no,foo"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        const Result got = run(r.args);
        EXPECT_EQ(got.status, r.status);
        if (r.status == 0) {
            EXPECT_EQ(got.out, r.out_or_error);
        } else {
            EXPECT_EQ(got.out, "");
            // Errors in the form of the command line end with a pointer to the help. The bad bytes
            // refused by poke further down carry no such ending.
            EXPECT_EQ(got.err, "vnotebook: " + r.out_or_error + " (see: vnotebook help)\n");
        }
    }
    // A word of a dash and a digit is a value, not an option.
    EXPECT_EQ(run({"poke", "10", "-5"}).err,
              "vnotebook: bad bytes \"-5\" (pairs of hexadecimal digits)\n");
    // An empty value after "=" is not taken as the value: the next word is, so the machine is made
    // from layout-nv.
    ok({"init", "--profile=", "layout-nv"});
    EXPECT_EQ(lines(ok({"show"}).out)[1], "profile  layout-nv");
}

// Everything that prints data can print it as JSON, in the shapes of the manual page.
TEST_F(VnotebookCommand, ListingsAsJson) {
    ok({"set", "ec.latency=3"});
    using nlohmann::json;
    // Both sides are parsed before they are compared, so spacing and key order are free. Values
    // are strings even where they look like numbers, as in "3".
    EXPECT_EQ(json::parse(ok({"get", "ec.latency", "smbios.board", "--json"}).out),
              json::parse(R"({"format": 1, "properties": {"ec.latency": "3",
                                                          "smbios.board": "LM31 Mainboard"}})"));
    const json all = json::parse(ok({"get", "--json"}).out);
    for (const std::string& line : lines(ok({"get"}).out)) {
        // Cuts at the first "=", because a value may contain one itself, as late=1F does.
        const size_t eq = line.find('=');
        EXPECT_EQ(all["properties"][line.substr(0, eq)], line.substr(eq + 1)) << line;
    }
    // The loop finds properties that the JSON lacks or gives differently; the equal counts rule
    // out extra ones.
    EXPECT_EQ(all["properties"].size(), lines(ok({"get"}).out).size());

    // A machine has a snapshot named origin from the moment it is made, so the list is not empty
    // before the first snapshot command.
    EXPECT_EQ(json::parse(ok({"snapshots", "--json"}).out),
              json::parse(R"({"format": 1, "snapshots": [{"name": "origin",
                                                          "taken": "profile default"}]})"));
    ok({"snapshot", "s1"});
    const json listed = json::parse(ok({"snapshots", "--json"}).out)["snapshots"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]["name"], "s1");
    // Names are padded to the longest one plus two blanks: origin has six letters, so s1 is
    // followed by six blanks.
    EXPECT_EQ(lines(ok({"snapshots"}).out)[1], "s1      " + listed[1]["taken"].get<std::string>());

    ok({"poke", "FE", "4142"});
    // The three bytes are FDh, untouched and still 00, and the two just poked. The offset is given
    // as hexadecimal text, not as a number.
    EXPECT_EQ(json::parse(ok({"peek", "FD", "3", "--json"}).out),
              json::parse(R"({"format": 1, "offset": "FD", "bytes": "004142"})"));
    // Two digits for each of the 256 bytes.
    EXPECT_EQ(json::parse(ok({"peek", "--json"}).out)["bytes"].get<std::string>().size(), 512u);

    const json profiles = json::parse(ok({"profiles", "--json"}).out)["profiles"];
    ASSERT_EQ(profiles.size(), vnotebook::profiles().size());
    for (size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(profiles[i]["name"], vnotebook::profiles()[i].name);
        EXPECT_EQ(profiles[i]["description"], vnotebook::profiles()[i].description);
    }
}

// Only --exit-code turns a difference into status 1; the plain diff of a changed machine still
// ends with 0.
TEST_F(VnotebookCommand, DiffExitCodeSaysWhetherSomethingChanged) {
    struct Row {
        std::vector<std::string> args;
        bool poke;
        int status;
    } rows[] = {
        {{"diff", "--exit-code"}, false, 0},
        {{"diff", "--exit-code"}, true, 1},
        {{"diff", "s", "--exit-code", "--json"}, true, 1},
        {{"diff"}, true, 0},
    };
    for (const Row& r : rows) {
        // Each row starts from a fresh machine, so the byte poked for one row cannot count as a
        // difference in the next.
        ok({"init"});
        ok({"snapshot", "s"});
        if (r.poke) ok({"poke", "0", "41"});
        const Result got = run(r.args);
        EXPECT_EQ(got.status, r.status) << r.args.size() << r.poke;
        // Status 1 is an answer here and not an error, so standard error stays empty. Something is
        // printed even when nothing changed.
        EXPECT_EQ(got.err, "");
        EXPECT_NE(got.out, "");
    }
}

// A command line that must be refused, and a piece of text the error line has to contain, usually
// the word at fault.
struct Refusal {
    std::vector<std::string> args;
    std::string named;
    // Googletest prints the parameter of a failing case through this. The quotes keep an empty
    // argument visible.
    friend std::ostream& operator<<(std::ostream& o, const Refusal& r) {
        o << "vnotebook";
        for (const std::string& a : r.args) o << " '" << a << "'";
        return o;
    }
};

// VnotebookCommand is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class VnotebookCommandErrors : public VnotebookCommand,
                               public testing::WithParamInterface<Refusal> {};

TEST_P(VnotebookCommandErrors, ExitTwoWithOneLineAndChangeNothing) {
    // The machine must exist beforehand, since a first use would create the files. A profile other
    // than the default also exposes a refused command that starts the machine over.
    ok({"init", "--profile", "layout-ati"});
    const std::string area = file("area.bin"), json = file("machine.json");
    Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("vnotebook: ")) << r.err;
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    EXPECT_EQ(file("area.bin"), area);
    EXPECT_EQ(file("machine.json"), json);
}

// Where a good pair comes before a bad one, as in ec.latency=5 with nope=1, the good one must not
// be stored either. The range cases step just over the end: F0h + 11h is 101h, and two bytes poked
// at FFh would need offset 100h.
INSTANTIATE_TEST_SUITE_P(
    Cases, VnotebookCommandErrors,
    testing::Values(
        Refusal{{}, "required"}, Refusal{{"frob"}, "unknown command \"frob\""},
        Refusal{{"show", "extra"}, "extra"},
        Refusal{{"init", "--profile", "nope"}, "layout-bridge"},
        Refusal{{"get", "ec.fault", "nope"}, "\"nope\""}, Refusal{{"set"}, "KEY=VALUE"},
        Refusal{{"set", "ec.latency"}, "KEY=VALUE"},
        Refusal{{"set", "ec.latency=5", "ec.fault=sometimes"}, "\"sometimes\""},
        Refusal{{"set", "ec.latency=5", "nope=1"}, "\"nope\""}, Refusal{{"peek", "100"}, "\"100\""},
        Refusal{{"peek", "zz"}, "\"zz\""}, Refusal{{"peek", "F0", "11"}, "outside"},
        Refusal{{"peek", "0", "0"}, "outside"}, Refusal{{"peek", "0", "101"}, "\"101\""},
        Refusal{{"peek", "1", "2", "3"}, "2"}, Refusal{{"poke", "FF", "4142"}, "past the end"},
        Refusal{{"poke", "10", "414"}, "\"414\""}, Refusal{{"poke", "10", "41G2"}, "\"41G2\""},
        Refusal{{"poke", "10", ""}, "\"\""}, Refusal{{"poke", "100", "41"}, "\"100\""},
        Refusal{{"poke", "10"}, "HEXBYTES"}),
    [](const auto& info) {
        std::vector<std::string> args = info.param.args;
        // Googletest does not accept an empty test name, and test names must differ. For the same
        // reason an empty argument becomes the word "empty", which keeps poke 10 with an empty
        // argument apart from poke 10 alone.
        if (args.empty()) return std::string("no_command");
        std::ranges::replace(args, std::string(), std::string("empty"));
        return rig::case_name(rig::words(args));
    });

TEST_F(VnotebookCommand, BadMachineFilesAreExitTwo) {
    ok({"init"});
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next command reads it.
    std::ofstream(machine_ + "/machine.json")
        << "{\"format\": 1, \"properties\": {\"ec.fault\": 7}}";
    Result r = run({"get", "ec.fault"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vnotebook: " + machine_ +
                         "/machine.json: key \"properties.ec.fault\" must be a string\n");

    // init needs nothing of the old machine, so it mends a broken one.
    ok({"init"});
    EXPECT_EQ(ok({"get", "ec.fault"}).out, "none\n");
    // Appending one byte makes 257; the size has to be exact, not merely large enough.
    std::ofstream(machine_ + "/area.bin", std::ios::app) << "x";
    r = run({"peek"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vnotebook: " + machine_ + "/area.bin: 257 bytes, expected 256\n");

    fs::remove_all(machine_);
    // A plain file now stands where the directory should be, so the machine can be neither read
    // nor created.
    std::ofstream(machine_) << "not a directory";
    EXPECT_EQ(run({"show"}).status, 2);
}

}  // namespace
