// dovel14 against dovel: the same keys and switches on both editions, with what each does; then
// what only dovel14 has (warranty text, platform-ID byte, its menu, display and help).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dovel/settings.h"
#include "tests/dovel/dovel_rig.h"
#include "tests/support/case_name.h"

namespace dovel_test {
namespace {

namespace settings = dovel::settings;
using Args = std::vector<std::string>;
using Bytes = std::vector<std::pair<uint8_t, uint8_t>>;
using Rows = std::vector<std::pair<int, std::string>>;

// The tests use this signature wherever dovel14 should offer the platform-ID item, switch and
// display row, and "ZZZ" where it should not.
const std::string_view kPid = settings::kGroup1[0];  // dovel14's platform-ID machines
// Expected, together with status 1, when an edition does not accept a switch.
const std::string kWrong = "\nWrong parameter(s) given. Please use '/?' for help!";
// This is row 0 of dovel14's menu. Finding it there after a key shows that the key opened no page
// and the menu is still up.
const std::string kBanner14 =
    "======= Morvath/Dresk/Pallo EEPROM Utility Ver1.4.2 2004/10/27 =======";
const std::string kBanner =
    "*************************  OSTREL CONFIDENTIAL **************************";

// What one edition should leave behind. Rows pairs a screen row number with its full text, and
// rows that are not listed go unchecked. Area lists only changes, so an empty list claims that
// nothing was written. A console of nullopt is not compared, unlike an empty string, which would
// demand no output.
struct Outcome {
    int status;
    Rows rows;
    Bytes area;  // bytes that differ from before the run
    std::optional<std::string> console = std::nullopt;
};

// One input with an expected outcome for each edition. The signature, arguments and keys are
// shared, so a differing result comes from the edition alone.
struct Difference {
    const char* what;
    std::string_view signature;
    Args args;
    const char* keys;
    Outcome dovel;
    Outcome dovel14;
};

// Runs one edition on a new machine, so a write by the first edition cannot reach the second.
// Status, listed rows and the whole area are compared, and the console only where the outcome
// gives one.
void check(const char* what, Edition edition, const Difference& d, const Outcome& o) {
    DovelRig r;
    r.signature(d.signature);
    // Known contents for the two places only dovel14 edits: 20 characters of warranty text at 40h
    // and the platform-ID byte at F4h. The table's expected values build on them.
    r.poke(0x40, "WARRANTY-TEXT-123456");
    r.poke(0xF4, {0x01});
    // Taken after the pokes, so they do not count as changes. The outcome's bytes are then laid
    // over this copy, and comparing the full area also catches a write to an offset nobody listed.
    auto expected = r.machine().area();
    for (auto [offset, value] : o.area) expected[offset] = value;
    const auto res = r.run_edition(edition, d.args, d.keys);
    const char* name = edition == Edition::dovel ? "dovel" : "dovel14";
    EXPECT_EQ(res.status, o.status) << what << " on " << name;
    for (const auto& [row, text] : o.rows) EXPECT_EQ(r.row(row), text) << what << " on " << name;
    EXPECT_EQ(r.machine().area(), expected) << what << " on " << name;
    if (o.console) {
        EXPECT_EQ(res.console, *o.console) << what << " on " << name;
    }
}

class Editions : public ::testing::TestWithParam<Difference> {};

// Both editions run for each row of the table, even where one of them is expected to refuse the
// input.
TEST_P(Editions, DifferWhereTheEditionSays) {
    const Difference& d = GetParam();
    check(d.what, Edition::dovel, d, d.dovel);
    check(d.what, Edition::dovel14, d, d.dovel14);
}

// Turns a stored text into one expected byte for each character, at rising offsets: 94h with "US "
// gives 'U' at 94h, 'S' at 95h and a blank at 96h. Padding has to be part of the text, since only
// the characters passed are expected to change.
Bytes text_bytes(uint8_t offset, std::string_view text) {
    Bytes b;
    for (size_t i = 0; i < text.size(); ++i)
        b.push_back({static_cast<uint8_t>(offset + i), static_cast<uint8_t>(text[i])});
    return b;
}

// Rows with keys end in kNoMoreKeys because the script runs out before the program is told to
// exit; the load switch, which fails with status 1, is the exception. Switches end in 0 or 1. The
// warranty row passes 25 letters: the announcement repeats them all, but only the first 20 are
// stored, 40h to 53h. The platform-ID row turns the poked 01h into 81h. Each what text becomes the
// test's name through case_name, so it should stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Table, Editions,
    ::testing::Values(
        Difference{"key 5",
                   kPid,
                   {},
                   "5",
                   {kNoMoreKeys, {{1, "GUID                : [1032547698BADCFE]"}}, {}},
                   {kNoMoreKeys,
                    {{1, "WARRANTY INFO       : [WARRANTY-TEXT-123456]"},
                     {4, "OFFSET              : 40h"},
                     {6, "STRING LENGTH       : 20 bytes"},
                     {8, "Save to EEPROM      : <Enter>"}},
                    {}}},
        Difference{
            "key 6",
            kPid,
            {},
            "6",
            {kNoMoreKeys, {{1, "UUID                : [0123456789ABCDEFFEDCBA9876543210]"}}, {}},
            {kNoMoreKeys, {{1, "GUID                : [1032547698BADCFE]"}}, {}}},
        Difference{
            "key 7",
            kPid,
            {},
            "7",
            {kNoMoreKeys, {{1, "MAC address         : [000000000000]"}}, {}},
            {kNoMoreKeys, {{1, "UUID                : [0123456789ABCDEFFEDCBA9876543210]"}}, {}}},
        Difference{"key 8 on a platform-ID machine",
                   kPid,
                   {},
                   "8",
                   {kNoMoreKeys, {{4, "Current setting is 14.1 WXGA"}}, {}},
                   {kNoMoreKeys, {{4, "Current setting is Morvath 1.1"}}, {}}},
        Difference{"key 8 elsewhere",
                   "ZZZ",
                   {},
                   "8",
                   {kNoMoreKeys, {{4, "Current setting is 14.1 WXGA"}}, {}},
                   {kNoMoreKeys, {{0, kBanner14}}, {}}},
        Difference{"warranty writes with announcement",
                   kPid,
                   {"--wwarranty", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
                   "",
                   {1, {}, {}, kWrong},
                   {0,
                    {},
                    text_bytes(0x40, "ABCDEFGHIJKLMNOPQRST"),
                    "\nWriting Warranty info......\nInput string is "
                    "'ABCDEFGHIJKLMNOPQRSTUVWXY'.Done!"}},
        Difference{"platform ID switch",
                   kPid,
                   {"--wmorvathpid", "80"},
                   "",
                   {1, {}, {}, kWrong},
                   {0,
                    {},
                    {{0xF4, 0x81}},
                    "\nWriting Morvath/Quellin platform ID......\nInput number is '80'.Done!"}},
        Difference{"SKU number switch",
                   kPid,
                   {"--wskunum", "S1"},
                   "",
                   {0, {}, text_bytes(0xC4, "S1            ")},
                   {1, {}, {}, kWrong}},
        Difference{"localization switch",
                   kPid,
                   {"--wctolocal", "US"},
                   "",
                   {0, {}, text_bytes(0x94, "US ")},
                   {1, {}, {}, kWrong}},
        Difference{
            "MAC switch",
            kPid,
            {"--wmacid", "0102030405AB"},
            "",
            {0,
             {},
             {{0x20, 0x01}, {0x21, 0x02}, {0x22, 0x03}, {0x23, 0x04}, {0x24, 0x05}, {0x25, 0xAB}}},
            {1, {}, {}, kWrong}},
        Difference{"playdeck flag switch",
                   kPid,
                   {"--wqpflag"},
                   "",
                   {0, {}, {{0xF6, 0x01}, {0xF7, 0x01}}},
                   {1, {}, {}, kWrong}},
        Difference{"save switch",
                   kPid,
                   {"--savetofile"},
                   "",
                   {0, {}, {}, "\n ESCD.DAT created successfully!!\n"},
                   {1, {}, {}, kWrong}},
        Difference{"load switch",
                   kPid,
                   {"--loadfromfile"},
                   "x",
                   {1, {}, {}, "\n  Error: Can not open file!  \n"},
                   {1, {}, {}, kWrong}},
        Difference{"key L",
                   kPid,
                   {},
                   "L",
                   {kNoMoreKeys, {{2, " ESCD.DAT created successfully!!"}}, {}},
                   {kNoMoreKeys, {{0, kBanner14}}, {}}},
        Difference{"key D",
                   kPid,
                   {},
                   "D",
                   {kNoMoreKeys,
                    {{4, "Current keyboard region is for 15 inches LCD with US or UK keyboard"}},
                    {}},
                   {kNoMoreKeys, {{0, kBanner14}}, {}}},
        Difference{"menu banner",
                   kPid,
                   {},
                   "",
                   {kNoMoreKeys, {{0, kBanner}}, {}},
                   {kNoMoreKeys, {{0, kBanner14}}, {}}}),
    [](const auto& info) { return rig::case_name(info.param.what); });

// Rows 0 to 8 of the menu, the part that is the same on all machines. The platform item, where
// present, takes row 9 and pushes the ESC line down to row 10.
const std::vector<std::string> kMenu14 = {
    kBanner14,
    "<0>  : Help",
    "<1>  : Read product information from EEPROM.",
    "<2>  : Read/write Asset Tag from/to EEPROM.      (Max.=20 characters)",
    "<3>  : Read/write Serial Number from/to EEPROM.  (Max.=10 characters)",
    "<4>  : Read/write Notebook Model from/to EEPROM. (Max.=34 characters)",
    "<5>  : Read/write Warranty Info from/to EEPROM.  (Max.=20 characters)",
    "<6>  : Read/write GUID from/to EEPROM.           (Max.=16 hex digits)",
    "<7>  : Read/write UUID from/to EEPROM.           (Max.=32 hex digits)",
};
const std::string kPidItem =
    "<8>  : Set Morvath/Quellin platform ID.          (Max.=02 hex digits)";

TEST(Dovel14, TheMenuListsThePlatformItemOnlyOnItsMachines) {
    // Both signatures of group 1 must bring the item up. One from group 2 and one from group 6
    // check that belonging to some other group is not enough.
    for (std::string_view sig : {settings::kGroup1[0], settings::kGroup1[1], settings::kGroup2[0],
                                 settings::kGroup6[0], std::string_view("ZZZ")}) {
        DovelRig r;
        r.signature(sig);
        EXPECT_EQ(r.dovel14().status, kNoMoreKeys);
        // A copy, since the lines added below differ from machine to machine.
        auto expected = kMenu14;
        if (sig == settings::kGroup1[0] || sig == settings::kGroup1[1])
            expected.push_back(kPidItem);
        // The ESC line follows directly, so a platform item shown on the wrong machine would shift
        // these rows and fail the comparison.
        for (const char* line : {"<ESC>: EXIT", "", "Please Enter Your Choice:", ""})
            expected.push_back(line);
        EXPECT_EQ(r.rows(0, static_cast<int>(expected.size())), expected) << sig;
    }
}

// The new byte is the old low four bits, plus 80h if the first digit is 8. For "8F" over 7Fh, the
// old low bits give 0Fh and the digit gives 80h, so 8Fh is stored; the F typed has no part in it.
// For "90" over 81h only 01h remains.
TEST(Dovel14, ThePlatformIdSwitchSetsOnlyThePlatformBit) {
    struct Case {
        const char* value;
        uint8_t before, after;
    } cases[] = {
        {"80", 0x01, 0x81}, {"00", 0x81, 0x01},
        {"1F", 0x81, 0x01}, {"8F", 0x7F, 0x8F},  // the second digit takes no part; bits 4-6 clear
        {"80", 0x70, 0x80}, {"90", 0x81, 0x01},  // only a first digit 8 sets bit 7, not a larger
                                                 // one
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.signature(kPid);
        r.poke(0xF4, {c.before});
        EXPECT_EQ(r.dovel14({"--wmorvathpid", c.value}).status, 0) << c.value;
        EXPECT_EQ(r.byte(0xF4), c.after) << c.value;
    }
}

// A single digit is refused even though 8 alone would decide the bit. The announcement and the
// echoed input come before the check, so they appear ahead of the error, and the area must stay as
// it was.
TEST(Dovel14, ThePlatformIdSwitchChecksTwoDigits) {
    DovelRig r;
    r.signature(kPid);
    const auto before = r.machine().area();
    const auto res = r.dovel14({"--wmorvathpid", "8"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console,
              "\nWriting Morvath/Quellin platform ID......\nInput number is '8'"
              "\nNumber format incorrect! Format is Hex!");
    EXPECT_EQ(r.machine().area(), before);
}

// Without the flag the switch is passed over and its value is taken for a switch.
TEST(Dovel14, ThePlatformIdSwitchIsSkippedElsewhere) {
    // One machine serves both runs. The final comparison starts from the area before the first
    // run, so it also shows that the refused command wrote nothing outside the serial number.
    DovelRig r;
    r.signature("ZZZ");
    const auto before = r.machine().area();
    EXPECT_EQ(r.dovel14({"--wmorvathpid", "80"}).console, kWrong);
    // Here the word after the skipped switch is itself a switch, so it is obeyed: the run succeeds
    // and stores the serial number. Had --wmorvathpid taken a value, --wserialnum would have been
    // used up as that value.
    EXPECT_EQ(r.dovel14({"--wmorvathpid", "--wserialnum", "SKIPPED"}).status, 0);
    EXPECT_EQ(r.area_text(0, 10), padded("SKIPPED", 10));
    auto expected = before;
    // "SKIPPED" has 7 characters, so 3 blanks fill the 10-byte field. The temporary string lives
    // until the end of this statement, which keeps its iterator valid during the copy.
    std::copy_n(padded("SKIPPED", 10).begin(), 10, expected.begin());
    EXPECT_EQ(r.machine().area(), expected);
}

// The page keeps only bits 1 to 3 and sets the rest from the choice: 0 adds nothing, 1 adds 01h
// and 2 adds 80h. So FFh with choice 2 becomes 0Eh plus 80h, or 8Eh. The command-line switch
// differs in that it keeps bit 0 as well. The current setting reads Quellin when bit 7 is set;
// otherwise bit 0 tells 1.1 from 1.0.
TEST(Dovel14, ThePlatformPageKeepsBitsOneToThree) {
    struct Case {
        const char* keys;
        uint8_t before, after;
        const char* current;
        const char* confirmation;
    } cases[] = {
        {"8 2", 0x01, 0x80, "Current setting is Morvath 1.1", "Set system to Quellin"},
        {"8 1", 0x80, 0x01, "Current setting is Quellin", "Set system to Morvath 1.1"},
        {"8 0", 0x7F, 0x0E, "Current setting is Morvath 1.1", "Set system to Morvath 1.0"},
        {"8 1", 0x7E, 0x0F, "Current setting is Morvath 1.0", "Set system to Morvath 1.1"},
        {"8 2", 0xFF, 0x8E, "Current setting is Quellin", "Set system to Quellin"},
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.signature(kPid);
        r.poke(0xF4, {c.before});
        // The keys give out at the "Press any to exit." prompt, which freezes the page on the
        // screen for the row checks.
        EXPECT_EQ(r.dovel14({}, c.keys).status, kNoMoreKeys);
        // Rows 4 to 12. The character at index 2 of the keys is the choice, as in '2' from "8 2",
        // and the page echoes it after the question mark.
        EXPECT_EQ(r.rows(4, 9),
                  (std::vector<std::string>{
                      c.current, "", "Set Morvath 1.0/Morvath1.1/Quellin:[0/1/2]",
                      std::string("(0:Morvath1.0, 1:Morvath1.1, 2:Quellin) ?") + c.keys[2], "",
                      c.confirmation, "Press any to exit.", "", ""}))
            << c.keys;
        EXPECT_EQ(r.byte(0xF4), c.before) << "stored after the key";
        // The second run starts from the same byte, because the first stored nothing. The x
        // answers the closing prompt, which lets the write happen, and Esc then leaves the menu
        // with status 0.
        EXPECT_EQ(r.dovel14({}, std::string(c.keys) + " x Esc").status, 0);
        EXPECT_EQ(r.byte(0xF4), c.after) << c.keys;
    }
}

TEST(Dovel14, TheDisplayShowsThePlatformIdOnlyOnItsMachines) {
    // The eight rows shown on each machine. Offsets are printed in hex but lengths in decimal, and
    // GUID and UUID appear as hex digits while the other values are text.
    const std::vector<std::string> common = {
        "Type           EEPROM data                            Offset   Length",
        std::string(73, '-'),
        "Notebook Model: [Lumara 3100                       ]   D2h       34 bytes",
        "Serial Number : [SN00000001]                           00h       10 bytes",
        "Asset Tag     : [ASSET               ]                 B0h       20 bytes",
        "Waranty Info  : [WARRANTY-TEXT-123456]                 40h       20 bytes",
        "GUID Number   : [0102030405060708]                     98h       08 bytes",
        "UUID Number   : [00112233445566778899AABBCCDDEEFF]     A0h       16 bytes",
    };
    // The row's label follows bit 7 of the byte: 81h is shown as Quellin and 01h as Morvath. The
    // last case has bit 7 set on a machine without the flag, so the signature and not the stored
    // value decides whether the row appears.
    struct Case {
        std::string_view signature;
        uint8_t pid;
        std::optional<std::string> pid_row;
    } cases[] = {
        {kPid, 0x81, "Quellin PID   : [81]                                   F4h       01 bytes"},
        {kPid, 0x01, "Morvath PID   : [01]                                   F4h       01 bytes"},
        {"ZZZ", 0x81, std::nullopt},
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.signature(c.signature);
        // Each field is filled to its full length, because the rows print all its bytes and
        // leftovers from the profile would show behind a short text.
        r.poke(0xD2, padded("Lumara 3100", 34));
        r.poke(0x00, "SN00000001");
        r.poke(0xB0, padded("ASSET", 20));
        r.poke(0x40, "WARRANTY-TEXT-123456");
        r.poke(0x98, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
        r.poke(0xA0, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                      0xDD, 0xEE, 0xFF});
        r.poke(0xF4, {c.pid});
        EXPECT_EQ(r.dovel14({"--displayall"}).status, 0);
        auto expected = common;
        if (c.pid_row) expected.push_back(*c.pid_row);
        // This blank row also proves the absence of the platform row: without one, the blank must
        // come straight after the UUID.
        expected.push_back("");
        EXPECT_EQ(r.rows(0, static_cast<int>(expected.size())), expected) << c.signature;

        // Key 1 opens the display from the menu. Its prompt stands right below the blank row, at
        // row 9 without the platform row and at row 10 with it.
        EXPECT_EQ(r.dovel14({}, "1").status, kNoMoreKeys);
        EXPECT_EQ(r.row(static_cast<int>(expected.size())),
                  "Press any key to return to Main Menu:");
    }
}

// The platform lines sit between two fixed parts and appear only on machines with the flag. Each
// part begins its own lines with a newline, so head and tail join correctly with or without them.
// The examples name dovel although dovel14 prints them.
TEST(Dovel14, TheHelpListsItsOwnSwitches) {
    const std::string head =
        "COMMAND LINE PARAMETERS DESCRIPTION:"
        "\n-------------------------------------------------------------------------"
        "\n/?                 : Show this help message."
        "\n--help             : Show this help message."
        "\n--displayall       : Show all data in EEPROM."
        "\n--wassettag string : Write Asset Tag to EEPROM"
        "\n--wmodel string    : Write Notebook model to EEPROM"
        "\n--wwarranty string : Write Warranty info to EEPROM"
        "\n--wguid number     : Write GUID to EEPROM"
        "\n--wuuid number     : Write UUID to EEPROM";
    const std::string pid =
        "\n--wmorvathpid 00   : Write Morvath PlatformID to EEPROM"
        "\n--wmorvathpid 80   : Write Quellin PlatformID to EEPROM";
    const std::string tail =
        "\n\nWarning : string/number will be truncated if too long!"
        "\n\nExamples : "
        "\n\tdovel --displayall"
        "\n\tdovel --wserialnum FW32167883"
        "\n\tdovel --wmodel Lumara 3100"
        "\n\n";
    DovelRig r;
    r.signature(kPid);
    EXPECT_EQ(r.dovel14({"/?"}).console, head + pid + tail);
    // Only the signature changes on this machine. The other spelling, with one dash and capitals,
    // must bring up the same help, now without the platform lines.
    r.signature("ZZZ");
    EXPECT_EQ(r.dovel14({"-HELP"}).console, head + tail);
}

}  // namespace
}  // namespace dovel_test
