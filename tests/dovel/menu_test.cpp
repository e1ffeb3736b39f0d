// The menu: its lines for every model family, the key table that opens pages whether listed
// or not, the help and display pages it reaches, and leaving it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dovel/settings.h"
#include "tests/dovel/dovel_rig.h"
#include "tests/support/case_name.h"

namespace dovel_test {
namespace {

namespace settings = dovel::settings;

// These nine lines fill rows 0 to 8 for every family, so the first item a family adds stands on
// row 9.
const std::vector<std::string> kHead = {
    "*************************  OSTREL CONFIDENTIAL **************************",
    "======                     EEPROM Utility  Ver1.8.9 2007/10/25 ======",
    "<0>  : Help",
    "<1>  : Read product information from EEPROM.",
    "<2>  : Read/write Asset Tag from/to EEPROM.      (Max.=20 characters)",
    "<3>  : Read/write Serial Number from/to EEPROM.  (Max.=10 characters)",
    "<4>  : Read/write Notebook Model from/to EEPROM. (Max.=34 characters)",
    "<5>  : Read/write GUID from/to EEPROM.           (Max.=16 hex digits)",
    "<6>  : Read/write UUID from/to EEPROM.           (Max.=32 hex digits)",
};
// These lines follow the items directly. The prompt is the last of them, and the cursor waits
// behind it.
const std::vector<std::string> kTail = {"<ESC>: EXIT", "", "Please Enter Your Choice:"};

const std::string kPanel = "<8>  : Set Panel Type.";
const std::string kRegion = "<9>  : Set Keyboard Region.";
const std::string kPlaydeck = "<A>  : Set Playdeck Mode.";
const std::string kProject = "<C>  : Set Morvath/Quellin 2.x project code.";
const std::string kTv = "<B>  : Reset TV format under Playdeck.";
// This family has a list of its own: it shares no line with the items above, and for the keyboard
// region it offers D where the others offer 9.
const std::vector<std::string> kExtended = {
    "<7>  : Read/write MAC address from/to EEPROM.    (Max.=6 hex digits)",
    "<D>  : Set Keyboard Region for SKUs.",
    "<E>  : Set System BTO/CTO configuration.",
    "<F>  : Set SKU Number.                           (Max.=14 characters)",
    "<G>  : Set OS SKU.",
    "<H>  : Set Playdeck 3.0 Mode.",
    "<I>  : Set Wall Paper Mode.",
    "<J>  : Set CTO Localization Code.                (Max.=3 characters)",
    "<L>  : Save EEPROM to file-ESCD.DAT",
    "<M>  : Program EEPROM from file-ESCD.DAT",
};

struct Family {
    std::string_view signature;
    // An empty list is valid: the menu then goes straight from <6> to <ESC>.
    std::vector<std::string> items;  // between <6> and <ESC>
};

class MenuLines : public ::testing::TestWithParam<Family> {};

TEST_P(MenuLines, ListTheItemsOfTheModelFamily) {
    const Family& c = GetParam();
    DovelRig r;
    r.signature(c.signature);
    // Without any keys the run ends at its first wait, which leaves the menu on the screen.
    EXPECT_EQ(r.dovel().status, kNoMoreKeys);
    std::vector<std::string> expected = kHead;
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    expected.insert(expected.end(), kTail.begin(), kTail.end());
    expected.push_back("");  // and nothing below
    EXPECT_EQ(r.rows(0, static_cast<int>(expected.size())), expected);
    // The list has one blank row added at its end, so the prompt is the last but one. The prompt
    // is 25 characters long, which puts the cursor on column 25.
    EXPECT_EQ(r.screen().cursor_row(), static_cast<int>(expected.size()) - 2);
    EXPECT_EQ(r.screen().cursor_col(), 25);
}

// ZZZ belongs to no group and gets just the common lines. The indices into the groups matter
// because several signatures share one list; group 6 is tried with its first entry and with entry
// 18.
INSTANTIATE_TEST_SUITE_P(
    Signatures, MenuLines,
    ::testing::Values(Family{"ZZZ", {}}, Family{settings::kGroup1[0], {kPanel, kRegion}},
                      Family{settings::kGroup1[1], {kPanel, kRegion}},
                      Family{settings::kGroup2[0], {kRegion}},
                      Family{settings::kGroup2[1], {kRegion}},
                      Family{settings::kGroup3[0], {kRegion, kPlaydeck, kProject}},
                      Family{settings::kGroup3[1], {kRegion, kPlaydeck, kProject}},
                      Family{settings::kGroup4[0], {kRegion, kPlaydeck, kTv}},
                      Family{settings::kGroup5[0], {kRegion, kPlaydeck}},
                      Family{settings::kGroup6[0], kExtended},
                      Family{settings::kGroup6[18], kExtended}),
    [](const auto& info) { return "signature_" + rig::case_name(info.param.signature); });

// The machine profiles carry a signature of each family.
TEST(Menu, ProfilesSelectTheirFamilies) {
    // The first item is enough to tell families 1 and 6 from the rest. Families 2 to 5 all begin
    // with the keyboard region, and a profile without items shows the <ESC> line in this place.
    const std::pair<const char*, std::string> cases[] = {
        {"dovel-g1", kPanel},      {"dovel-g2", kRegion},     {"dovel-g3", kRegion},
        {"dovel-g4", kRegion},     {"dovel-g5", kRegion},     {"dovel-g6", kExtended[0]},
        {"default", kExtended[0]}, {"unsupported", kTail[0]},
    };
    for (const auto& [profile, first_item] : cases) {
        DovelRig r(profile);
        EXPECT_EQ(r.dovel().status, kNoMoreKeys);
        EXPECT_EQ(r.row(9), first_item) << profile;
    }
}

// The menu lines and the key table are separate: a family's list decides what is shown, not which
// keys work. Letters are taken in either case, as D and d show.
TEST(Menu, EveryKeyOpensItsPageAlsoWhereTheMenuDoesNotListIt) {
    struct Case {
        const char* keys;
        int row;
        const char* shown;
    } cases[] = {
        {"D", 4, "Current keyboard region is for 15 inches LCD with US or UK keyboard"},
        {"d", 4, "Current keyboard region is for 15 inches LCD with US or UK keyboard"},
        {"b", 4, "'Reset TV format under Playdeck' flag is clear"},
        {"7", 1, "MAC address         : [000000000000]"},
        {"a", 4, "Playdeck is disabled"},  // the on/off form without the install flag
    };
    for (const Case& c : cases) {
        DovelRig r("unsupported");
        // The bytes the pages display are set to zero first, so the expected texts don't depend on
        // what the profile holds.
        r.poke(0x20, std::string(6, '\0'));
        r.poke(0x8F, {0x00});
        r.poke(0xF5, {0x00});
        r.poke(0xF6, {0x00});
        EXPECT_EQ(r.dovel({}, c.keys).status, kNoMoreKeys) << c.keys;
        EXPECT_EQ(r.row(c.row), c.shown) << c.keys;
    }
}

// A cursor key's second code (Right is 4Dh, 'M') must not open a page of its own.
TEST(Menu, KeysWithoutAPageOnlyShowTheMenuAgain) {
    for (const char* keys : {"K", "z", "Right", "Up", "F9", "Enter", "Space"}) {
        DovelRig r;
        EXPECT_EQ(r.dovel({}, keys).status, kNoMoreKeys) << keys;
        EXPECT_EQ(r.row(0), kHead[0]) << keys;
        // The default profile has the long menu: nine head lines, ten items and three tail lines
        // make 22 rows, so the prompt is on row 21.
        EXPECT_EQ(r.row(21), "Please Enter Your Choice:") << keys;
        EXPECT_TRUE(r.requests("5F04").empty());
    }
}

TEST(Menu, EscRestoresTheColoursClearsTheScreenAndEnds) {
    DovelRig r;
    EXPECT_EQ(r.dovel({}, "Esc").status, 0);
    for (int row = 0; row < pc::Screen::kRows; ++row) {
        EXPECT_EQ(r.row(row), "");
        // 07h is the usual grey on black of a text screen. Each row is checked, so a clear that
        // stopped early or kept the menu's colours would fail.
        EXPECT_EQ(r.screen().cell(row, 0).attr, 0x07);
    }
    EXPECT_EQ(r.screen().cursor_row(), 0);
}

TEST(Menu, KeyHelpThenCommandHelp) {
    DovelRig r;
    // Key 0 opens two pages in turn. Here the keys run out on the first, in the next run on the
    // second.
    EXPECT_EQ(r.dovel({}, "0").status, kNoMoreKeys);
    const std::vector<std::string> keys_page = {
        "KEY              DESCRIPTION",
        std::string(73, '-'),
        "LEFT ARROW     : Move cursor left.",
        "RIGHT ARROW    : Move cursor right.",
        "BACKSPACE      : Delete current character and move cursor left",
        "DEL" + std::string(12, ' ') + ": Delete current character and move cursor right",
        "ENTER" + std::string(10, ' ') + ": Save the settings to EEPROM.",
        "ESC" + std::string(12, ' ') + ": Exit program or return to main menu.",
        "",
        "",
        "Note: GUID and UUID are numeric fields, that can only input Hex number.",
        "",
        "",
        "Press any key to continue:",
    };
    EXPECT_EQ(r.rows(0, 14), keys_page);

    // Left serves as the "any key", although a cursor key arrives as two codes. If the second code
    // counted as another key, the command page would be left at once and the rows below would not
    // be found.
    EXPECT_EQ(r.dovel({}, "0 Left").status, kNoMoreKeys);
    EXPECT_EQ(r.row(0), "COMMAND LINE PARAMETERS DESCRIPTION:");
    EXPECT_EQ(r.row(1), std::string(73, '-'));
    EXPECT_EQ(r.row(21), "        dovel --wmodel Lumara 3100");
    EXPECT_EQ(r.row(22), "");
    EXPECT_EQ(r.row(23), "");
    EXPECT_EQ(r.row(24), "Press any key to return to Main Menu:");

    EXPECT_EQ(r.dovel({}, "0 Left x Esc").status, 0) << "one key each, back to the menu";
}

TEST(Menu, ProductInformationWaitsForAKeyThenShowsTheMenu) {
    DovelRig r;
    EXPECT_EQ(r.dovel({}, "1").status, kNoMoreKeys);
    EXPECT_EQ(r.row(0),
              "Type                    EEPROM data                           Offset Length");
    EXPECT_EQ(r.row(13), "Press any key to return to Main Menu:");
    // Right must be used up whole by this wait. Its second code is 4Dh, which read by the menu as
    // M would open the load page.
    EXPECT_EQ(r.dovel({}, "1 Right Esc").status, 0);
}

}  // namespace
}  // namespace dovel_test
