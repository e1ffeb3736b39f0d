// The field pages and their overtype editors: what the page shows, what each key does, and
// that only Enter stores (the whole area), ESC nothing.
#include "dovel/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dovel/dovel_rig.h"
#include "tests/support/case_name.h"

namespace dovel_test {
namespace {

// The 20 characters fill the field exactly and are all different, so a byte that is shifted, lost
// or overwritten can be told from its neighbours.
constexpr const char* kAsset = "ABCDEFGHIJKLMNOPQRST";
// The 16 digits are each of 0 to F once, in order, so the result shows which digit position an
// edit touched.
const std::vector<uint8_t> kGuid = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

struct Edit {
    const char* keys;      // after the page key, before the ESC that leaves the menu
    std::string expected;  // the field afterwards
};

class TextEditor : public ::testing::TestWithParam<Edit> {};

// The expected area is the old one with just the field replaced, so the comparison also catches an
// editor that writes outside its field.
TEST_P(TextEditor, OvertypesTheFieldAndStoresOnEnter) {
    const Edit& c = GetParam();
    DovelRig r;
    r.poke(0xB0, kAsset);
    auto expected = r.machine().area();
    std::copy(c.expected.begin(), c.expected.end(), expected.begin() + 0xB0);
    // Key 2 opens the page, the case's keys end with Enter, and the added ESC leaves the menu.
    // Status 0 therefore also shows that Enter led back to the menu.
    EXPECT_EQ(r.dovel({}, std::string("2 ") + c.keys + " Esc").status, 0);
    EXPECT_EQ(r.machine().area(), expected);
    EXPECT_EQ(r.requests("5F04").size(), 1u) << "Enter stores the whole area once";
}

// Backspace blanks the character under the cursor and then moves left; Del and '.' blank it and
// move right. After two Rights, Backspace clears C and the X typed next replaces B, whereas after
// Del it replaces D. The cursor stops at both ends: of 23 typed letters, a to s fill the first 19
// places and t, u, v and w overwrite the last in turn, leaving w. Tab is stored as a byte, while
// Up, Home, PgDn and F1 do nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextEditor,
    ::testing::Values(Edit{"X Y Enter", "XYCDEFGHIJKLMNOPQRST"},
                      Edit{"Enter", kAsset},  // unchanged bytes are stored all the same
                      Edit{"Backspace Enter", " BCDEFGHIJKLMNOPQRST"},
                      Edit{"Backspace X Enter", "XBCDEFGHIJKLMNOPQRST"},
                      Edit{"Right Right Backspace Enter", "AB DEFGHIJKLMNOPQRST"},
                      Edit{"Right Right Backspace X Enter", "AX DEFGHIJKLMNOPQRST"},
                      Edit{"Right Right Del Enter", "AB DEFGHIJKLMNOPQRST"},
                      Edit{"Right Right Del X Enter", "AB XEFGHIJKLMNOPQRST"},
                      Edit{"Right . Enter", "A CDEFGHIJKLMNOPQRST"},
                      Edit{"Right Left X Enter", "XBCDEFGHIJKLMNOPQRST"},
                      Edit{"Left X Enter", "XBCDEFGHIJKLMNOPQRST"},
                      Edit{"Tab Enter", "\tBCDEFGHIJKLMNOPQRST"},
                      Edit{"Up Home PgDn F1 X Enter", "XBCDEFGHIJKLMNOPQRST"},
                      Edit{"\"abcdefghijklmnopqrstuvw\" Enter", "abcdefghijklmnopqrsw"},
                      Edit{"End Right Right Right Right Right Right Right Right Right Right Right "
                           "Right Right Right Right Right Right Right Right Right Right Right "
                           "Z Enter",
                           "ABCDEFGHIJKLMNOPQRSZ"}),
    [](const auto& info) { return rig::case_name(info.param.keys); });

TEST(TextEditor, EscLeavesImageAndStoreUntouched) {
    DovelRig r;
    r.poke(0xB0, kAsset);
    const auto before = r.machine().area();
    // After ESC, key 1 opens the product information page, which displays the image in memory. X
    // and Y must not show there, so the editor can't be working directly on the image.
    EXPECT_EQ(r.dovel({}, "2 X Y Esc 1").status, kNoMoreKeys);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_TRUE(r.requests("5F04").empty());
    EXPECT_EQ(r.row(6),
              "Asset Tag             : [ABCDEFGHIJKLMNOPQRST]                B0h    20 bytes")
        << "the image in memory is unchanged too";
}

TEST(TextEditor, TheAssetTagPageShowsLabelValueOffsetAndLength) {
    DovelRig r;
    r.poke(0xB0, kAsset);
    EXPECT_EQ(r.dovel({}, "2 Right Right").status, kNoMoreKeys);
    const std::vector<std::string> expected = {
        "",
        "ASSET TAG           : [ABCDEFGHIJKLMNOPQRST]",
        "",
        "",
        "OFFSET              : B0h",
        "",
        "STRING LENGTH       : 20 bytes",
        "",
        "Save to EEPROM      : <Enter>",
        "Return to Main Menu : <ESC>",
        "",
    };
    // The label sits on row 1 under a blank row, and the blank row at the end shows that nothing
    // follows the key hints.
    EXPECT_EQ(r.rows(0, 11), expected);
    EXPECT_EQ(r.screen().cursor_row(), 1);
    // The label with its bracket takes 23 columns, so the field begins at column 23 and two Rights
    // put the cursor on 25.
    EXPECT_EQ(r.screen().cursor_col(), 25) << "row 2, column 24 + cursor, counted from 1";
}

struct Page {
    char key;
    // The text runs up to and including the opening bracket; the value and the closing bracket are
    // added by the test.
    const char* label;
    uint8_t offset;
    // The length is counted in bytes, so a hex field shows twice as many characters.
    uint8_t length;
    const char* offset_line;
    const char* length_line;
};

class FieldPages : public ::testing::TestWithParam<Page> {};

// Text fields show their bytes, hex fields two upper-case digits a byte.
TEST_P(FieldPages, ShowTheFieldWhereTheEditorRuns) {
    const Page& c = GetParam();
    DovelRig r;
    std::vector<uint8_t> bytes(c.length);
    // The longest field has 34 bytes, running from 'A' to 'b', so each value is a printable
    // character and can be compared as text too.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i);
    r.machine().write_area(c.offset, bytes);
    EXPECT_EQ(r.dovel({}, std::string(1, c.key)).status, kNoMoreKeys);
    std::string shown;
    // The label decides how the value is shown. For a GUID the bytes 41h, 42h and so on must
    // appear as 4142..., for an asset tag as AB...
    const bool hex = std::string_view(c.label).starts_with("GUID") ||
                     std::string_view(c.label).starts_with("UUID") ||
                     std::string_view(c.label).starts_with("MAC");
    for (uint8_t b : bytes) {
        // Two digits and the terminating null that snprintf writes.
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        shown += hex ? std::string(two) : std::string(1, static_cast<char>(b));
    }
    // The bracket directly after the value proves that the whole field is shown and nothing more.
    EXPECT_EQ(r.row(1), std::string(c.label) + shown + "]");
    EXPECT_EQ(r.row(4), c.offset_line);
    EXPECT_EQ(r.row(6), c.length_line);
    EXPECT_EQ(r.row(8), "Save to EEPROM      : <Enter>");
    EXPECT_EQ(r.row(9), "Return to Main Menu : <ESC>");
    EXPECT_EQ(r.screen().cursor_row(), 1);
    // The labels are padded to the same width, so the cursor starts at column 23 on each of these
    // pages.
    EXPECT_EQ(r.screen().cursor_col(), 23);
}

// From GUID at 98h to the notebook model, which ends just before F4h, the fields lie side by side:
// 98h + 8 is A0h, where UUID begins, and A0h + 16 is B0h, the asset tag. A wrong length here would
// run into the next field.
INSTANTIATE_TEST_SUITE_P(
    Dovel, FieldPages,
    ::testing::Values(Page{'2', "ASSET TAG           : [", 0xB0, 20, "OFFSET              : B0h",
                           "STRING LENGTH       : 20 bytes"},
                      Page{'3', "SERIAL NUMBER       : [", 0x00, 10, "OFFSET              : 00h",
                           "STRING LENGTH       : 10 bytes"},
                      Page{'4', "NOTEBOOK MODEL      : [", 0xD2, 34, "OFFSET              : D2h",
                           "STRING LENGTH       : 34 bytes"},
                      Page{'5', "GUID                : [", 0x98, 8, "OFFSET              : 98h",
                           "STRING LENGTH       : 8 bytes"},
                      Page{'6', "UUID                : [", 0xA0, 16, "OFFSET              : A0h",
                           "STRING LENGTH       : 16 bytes"},
                      Page{'7', "MAC address         : [", 0x20, 6, "OFFSET              : 20h",
                           "STRING LENGTH       : 6 bytes"},
                      Page{'F', "SKU Number          : [", 0xC4, 14, "OFFSET              : C4h",
                           "STRING LENGTH       : 14 bytes"},
                      Page{'j', "Localization Code   : [", 0x94, 3, "OFFSET              : 94h",
                           "STRING LENGTH       : 3 bytes"}),
    [](const auto& info) { return rig::case_name(info.param.label); });

struct HexEdit {
    const char* keys;
    std::vector<uint8_t> expected;
};

class HexEditor : public ::testing::TestWithParam<HexEdit> {};

// The digits are edited as characters and turned into bytes on Enter; a blank left in the field
// then counts as 0.
TEST_P(HexEditor, TakesOnlyHexDigitsAndCountsBlanksAsZero) {
    const HexEdit& c = GetParam();
    DovelRig r;
    r.machine().write_area(0x98, kGuid);
    EXPECT_EQ(r.dovel({}, std::string("5 ") + c.keys + " Esc").status, 0);
    const auto area = r.machine().area();
    // Offsets 98h to 9Fh, the eight bytes of the GUID; the end iterator points one past them.
    EXPECT_EQ(std::vector<uint8_t>(area.begin() + 0x98, area.begin() + 0xA0), c.expected);
    EXPECT_EQ(r.requests("5F04").size(), 1u);
}

// One Del blanks just the high digit of 01h, which stays 01h; two give 00h. Of the 20 digits
// typed, 15 fill the first places and the rest overwrite the last, ending in 6, hence 86h. In the
// last case '.' blanks the second digit and moves on, Backspace blanks the third and moves back,
// and 9 lands on the second: the digits " 9 3" become 09h 03h.
INSTANTIATE_TEST_SUITE_P(
    Keys, HexEditor,
    ::testing::Values(
        HexEdit{"Enter", kGuid},
        HexEdit{"Del Del Enter", {0x00, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        HexEdit{"Del Enter", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        HexEdit{"Right Del Enter", {0x00, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        HexEdit{"a Enter", {0xA1, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        HexEdit{"Z g - Space Enter", kGuid},
        HexEdit{"\"ffeeddccbbaa99887766\" Enter", {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x86}},
        HexEdit{"Right . Backspace 9 Enter", {0x09, 0x03, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}),
    [](const auto& info) { return rig::case_name(info.param.keys); });

TEST(HexEditor, ALowerCaseDigitIsShownAsTyped) {
    DovelRig r;
    r.machine().write_area(0x98, kGuid);
    // The keys run out before Enter, so the row shows the field while it is being edited: the new
    // digits keep their case beside the upper-case ones from the store.
    EXPECT_EQ(r.dovel({}, "5 a b").status, kNoMoreKeys);
    EXPECT_EQ(r.row(1), "GUID                : [ab23456789ABCDEF]");
}

TEST(HexEditor, TheMacAddressTakesAll12Digits) {
    DovelRig r;
    // Twelve digits make the six bytes at 20h to 25h. The zero typed first must be kept as a
    // digit, and the lower-case letters count like upper-case ones.
    EXPECT_EQ(r.dovel({}, "7 \"00a0c9123456\" Enter Esc").status, 0);
    const auto area = r.machine().area();
    EXPECT_EQ(std::vector<uint8_t>(area.begin() + 0x20, area.begin() + 0x26),
              (std::vector<uint8_t>{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56}));
}

// The function returns 0 for a digit of either case, 1 for ESC and 99 for anything else, and
// writes the nibble just in the first case.
TEST(HexDigitValue, ClassifiesEveryKindOfCharacter) {
    struct Case {
        char c;
        int result;
        uint8_t nibble;
    } cases[] = {{'0', 0, 0},     {'9', 0, 9},     {'A', 0, 10},      {'F', 0, 15},
                 {'a', 0, 10},    {'f', 0, 15},    {'\x1B', 1, 0x77}, {'G', 99, 0x77},
                 {' ', 99, 0x77}, {'\0', 99, 0x77}};
    for (const Case& c : cases) {
        // 77h can't be the value of a digit, so finding it afterwards proves that the output was
        // left untouched.
        uint8_t nibble = 0x77;
        EXPECT_EQ(dovel::hex_digit_value(c.c, nibble), c.result) << int(c.c);
        EXPECT_EQ(nibble, c.nibble) << int(c.c);
    }
}

}  // namespace
}  // namespace dovel_test
