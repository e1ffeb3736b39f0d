// The field pages: what each draws, which keys it takes, and exactly which store bytes a
// save writes, with the change flag of the platform.
#include "tesskar/field_pages.h"

#include <gtest/gtest.h>

#include <set>

#include "tesskar/settings.h"
#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;
namespace settings = tesskar::settings;

// The entry function has the fixed signature of a program's main, so the page key reaches it
// through this global. open_page() sets it before each run.
char g_page;

int page_entry(pc::Pc& pc, int, char**) {
    // What an earlier run learned about the controller outlives that run, so it is cleared before
    // the page makes its first store access.
    tesskar::reset_controller_presence();
    tesskar::open_field_page(pc, g_page);
    return 0;
}

// Keys are queued before the run starts. They are named one by one with blanks between them, or
// typed as a quoted string, and the callers end with Esc to leave the page. A rig can be used for
// several pages in turn, and its store carries over.
rig::RunResult open_page(rig::Rig& r, char page, std::string_view keys) {
    g_page = page;
    r.keys(keys);
    return r.run(page_entry, "page");
}

// Every row of the screen: the listed ones as given, all others blank.
void expect_screen(const rig::Rig& r, const Rows& rows) {
    // Unlike expect_rows(), which looks at the listed rows, this also catches stray output
    // elsewhere. A blank row reads as an empty string.
    std::map<int, std::string> want(rows.begin(), rows.end());
    for (int row = 0; row < pc::Screen::kRows; ++row) {
        EXPECT_EQ(r.row(row), want.count(row) ? want[row] : "") << "row " << row;
    }
}

// Counts the write commands sent to the controller. The read-back after a write uses another
// command, 4e, and is not counted. With no controller fault set, one stored byte makes one event.
size_t writes(const rig::Rig& r) {
    const auto events = port_events(r.trace());
    return std::count(events.begin(), events.end(), "out 0066 4d");
}

TEST(FieldPageTable, FieldsLieInTheAreaAndKeysAreUnique) {
    std::set<char> keys;
    for (const auto& page : tesskar::field_pages()) {
        EXPECT_TRUE(keys.insert(page.key).second) << page.key;
        // A field may end exactly at the last byte of the area, so a sum of 256 is allowed.
        EXPECT_LE(page.offset + page.bytes, 256) << page.key;
        // Fields start at column 32 and the closing bracket stands right behind the last cell. The
        // bound keeps that bracket at column 79 or before.
        EXPECT_LE(32 + tesskar::field_cells(page.kind, page.bytes), 79) << page.key;
    }
}

TEST(FieldPage, TextPageLayout) {
    rig::Rig r;
    // The poked text fills all 20 bytes, blanks included, so the closing bracket on the page marks
    // the full width of the field.
    r.poke(0xB0, "TAG-0001            ");
    open_page(r, '2', "Esc");
    expect_screen(r, {
                         {5, "          ASSSET Tag         : [TAG-0001            ]"},
                         {6, "          OFFSET             : B0h"},
                         {7, "          STRING LENGTH      : 20 bytes"},
                         {10, "          Save To EEPROM     : <Enter>"},
                         {11, "          Return to Main Menu: <ESC>"},
                     });
    EXPECT_EQ(r.screen().cursor_row(), 5);
    // The opening bracket is at column 31, so with no key but Esc the cursor still stands on the
    // first cell.
    EXPECT_EQ(r.screen().cursor_col(), 32);
}

// The string length counts stored bytes, not cells: the GUID page shows 16 digits for 8 bytes. The
// serial number and the model are not poked below, so their rows show what a new rig's store
// holds.
TEST(FieldPage, LabelsOffsetsAndLengths) {
    struct Case {
        char page;
        Rows rows;
    } cases[] = {
        {'3',
         {{5, "          Serial number      : [SN00000001]"},
          {6, "          OFFSET             : 00h"},
          {7, "          STRING LENGTH      : 10 bytes"}}},
        {'4',
         {{5, "          Notebook Model     : [Lumara 3100" + std::string(23, ' ') + "]"},
          {6, "          OFFSET             : C5h"},
          {7, "          STRING LENGTH      : 34 bytes"}}},
        {'5',
         {{5, "          Warranty information:[WARRANTY-2Y         ]"},
          {6, "          OFFSET             : 40h"},
          {7, "          STRING LENGTH      : 20 bytes"}}},
        {'6',
         {{5, "          GUID number        : [0123456789ABCDEF]"},
          {6, "          OFFSET             : 98h"},
          {7, "          STRING LENGTH      : 8 bytes"}}},
        {'7',
         {{5, "          UUID number        : [00112233445566778899AABBCCDDEEFF]"},
          {6, "          OFFSET             : A0h"},
          {7, "          STRING LENGTH      : 16 bytes"}}},
        {'8',
         {{5, "          OEM Branding ID    : [0A]"},
          {6, "          OFFSET             : 68h"},
          {7, "          STRING LENGTH      : 01 bytes"}}},
        {'F',
         {{5, "          FDD Status         : [C3]"},
          {6, "          OFFSET             : F3h"},
          {7, "          STRING LENGTH      : 01 bytes"},
          {10, "          Save To EEPROM     : <Enter>"}}},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        r.poke(0x40, "WARRANTY-2Y         ");
        r.poke(0x98, "\x01\x23\x45\x67\x89\xAB\xCD\xEF");
        // The first byte is zero, so the length has to be given; a plain literal would end before
        // it began.
        r.poke(0xA0,
               std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
        r.machine().write_area_byte(0x68, 0x0A);
        r.machine().write_area_byte(0xF3, 0xC3);
        open_page(r, c.page, "Esc");
        SCOPED_TRACE(c.page);
        expect_rows(r, c.rows);
    }
}

// Selection lines start at column 18 on each of the option pages.
std::string sel(const std::string& s) {
    return std::string(18, ' ') + s;
}

// Page K is the case where the stored byte is not the number shown: the store holds the letter J
// and the page shows 2. The other pages here show the stored number itself. The whole screen is
// compared because the lines below the selections move with the length of the list.
TEST(FieldPage, OptionPageScreens) {
    struct Case {
        char page;
        uint8_t offset, value;
        Rows rows;
    } cases[] = {
        {'K',
         0xF0,
         'J',
         {{3, "          Keyboard Matrix    : [2]"},
          {5, "             Selections:"},
          {6, sel("[1](US) Keyboard")},
          {7, sel("[2](JP) Keyboard")},
          {8, sel("[3](UK) Keyboard")},
          {9, sel("[4](EX) Keyboard")},
          {10, "          OFFSET             : F0h"},
          {11, "          STRING LENGTH      : 1 bytes"},
          {14, "          Save To EEPROM     : <Enter>"},
          {15, "          Return to Main Menu: <ESC>"}}},
        {'Q',
         0xE7,
         0x03,
         {{3, "          Playdeck Install  : [3]"},
          {5, "             Selections:"},
          {6, sel("[0]Install (DVDK)")},
          {7, sel("[1]Install (PD1.X, DVDK)")},
          {8, sel("[2]Reserve")},
          {9, sel("[3]Install (PDD2. x PD4W)")},
          {10, sel("[4]Reserve")},
          {11, sel("[5]Reserve")},
          {12, sel("[6]Reserve")},
          {13, sel("[7]Reserve")},
          {14, "          OFFSET             : E7h"},
          {15, "          STRING LENGTH      : 1 bytes"},
          {18, "          Save To EEPROM     : <Enter>"},
          {19, "          Return to Main Menu: <ESC>"}}},
        {'P',
         0x29,
         0x02,
         {{3, "          Set project Rev    : [2]"},
          {5, "             Selections:"},
          {6, sel("[1] " + std::string(settings::kProjectRevFamilies[0]))},
          {7, sel("[2] " + std::string(settings::kProjectRevFamilies[1]))},
          {9, "          OFFSET             : 29h"},
          {10, "          STRING LENGTH      : 1 bytes"},
          {13, "          Save To EEPROM     : <Enter>"},
          {14, "          Return to Main Menu: <ESC>"}}},
        {'O',
         0x2A,
         0x01,
         {{3, "          Set OS Sku  : [1]"},
          {5, "          Selections:"},
          {6, sel("[0] Machine is shipped with non-Window Vista OS")},
          {7, sel("[1] Machine is shipped with MS Vista Windows")},
          {9, "          OFFSET             : 2Ah"},
          {10, "          STRING LENGTH      : 1 bytes"},
          {13, "          Save To EEPROM     : <Enter>"},
          {14, "          Return to Main Menu: <ESC>"}}},
        {'Y',
         0xF8,
         0x02,
         {{2, "        Channel ID SET         [2]"},
          {4, "             Selections:"},
          {5, sel("[0] Generic image(current BTO/CTO image)")},
          {6, sel("[1] Reserve for Ostrel CTO")},
          {7, sel("[2] Unit is Quorvel Customer Model")},
          {8, sel("[3] Unit is Dansett Customer Model")},
          {9, sel("[4] Youth special edition")},
          {11, "          OFFSET             : F8h"},
          {12, "          STRING LENGTH      : 1 bytes"},
          {15, "          Save To EEPROM     : <Enter>"},
          {16, "          Return to Main Menu: <ESC>"}}},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        r.machine().write_area_byte(c.offset, c.value);
        open_page(r, c.page, "Esc");
        SCOPED_TRACE(c.page);
        expect_screen(r, c.rows);
    }
}

TEST(FieldPage, WallpaperScreen) {
    rig::Rig r;
    r.machine().write_area_byte(0x20, 0x07);
    open_page(r, 'W', "Esc");
    Rows rows = {{1, "        Wall paper flag select [07]"},
                 {3, "             Selections:"},
                 {4, sel("[0] NA")},
                 {15, sel("[11-15] TBD")},
                 {16, "          OFFSET             : 20h"},
                 {17, "          STRING LENGTH      : 1 bytes"},
                 {20, "          Save To EEPROM     : <Enter>"},
                 {21, "          Return to Main Menu: <ESC>"}};
    for (int v = 1; v <= 10; ++v) {
        const std::string tag = v < 10 ? "[" + std::to_string(v) + "] " : "[10]";
        // A one-digit tag gets a blank behind it and [10] does not, so the design names line up.
        // Design v stands in row 4 + v and at index v - 1 of the list, which puts 1 to 10 in rows
        // 5 to 14.
        rows.push_back({4 + v, sel(tag + std::string(settings::kWallpaperDesigns[v - 1]))});
    }
    expect_screen(r, rows);
}

TEST(FieldPage, ValueWiderThanItsCellIsCutByTheClosingBracket) {
    rig::Rig r;
    r.machine().write_area_byte(0xE7, 0x1F);
    r.machine().write_area_byte(0x20, 0xC8);  // 200 in three digits
    // Typing 1 counts as no change although the stored byte is 1Fh, so the save keeps that byte
    // and does not turn it into 01h.
    open_page(r, 'Q', "1 Enter Esc");
    EXPECT_EQ(r.row(3), "          Playdeck Install  : [1]");
    EXPECT_EQ(r.text(21, 9, 37), "Nothing changed, Keep original value.");
    EXPECT_EQ(r.machine().area_byte(0xE7), 0x1F);
    // This run uses the same store. The cell has room for two digits of 200, and the bracket
    // covers the third.
    open_page(r, 'W', "Esc");
    EXPECT_EQ(r.row(1), "        Wall paper flag select [20]");
}

// One edit: the field before, the keys, the bytes after, where the flag went, the message.
struct Edit {
    const char* name;
    char page;
    uint8_t offset;
    // Poked at `offset` before the page opens. Bytes that contain a zero need a string built with
    // an explicit length.
    std::string before;
    // The keys of the edit alone; the test adds the Enter that saves and the Esc that leaves.
    const char* keys;
    // Compared over its own length, so it has to span the whole field to show that the
    // neighbouring cells were left alone.
    std::string after;
    int flag;  // offset that must hold AAh afterwards; -1: neither FCh nor FEh is touched
    // Selects the expected message, which is not the same as a changed store: erasing the keyboard
    // selection reports a successful write but sends no byte.
    bool written;
    int row, col;         // where the message stands
    size_t store_writes;  // eeprom_write_byte calls, the change flag included
};

class FieldEdit : public ::testing::TestWithParam<Edit> {};

// Each edit is checked in three ways: the bytes of the field, the message, and the number of bytes
// sent. The count catches a save that rewrites unchanged bytes, which the field's content alone
// would not show.
TEST_P(FieldEdit, WritesExactlyWhatChanged) {
    const Edit& e = GetParam();
    rig::Rig r;
    r.poke(e.offset, e.before);
    open_page(r, e.page, std::string(e.keys) + " Enter Esc");
    EXPECT_EQ(r.area_text(e.offset, e.after.size()), e.after);
    // Both possible flag offsets are looked at, so a flag set at the wrong one fails as well. With
    // `flag` at -1 neither matches and both must stay zero.
    for (int flag : {0xFC, 0xFE}) {
        EXPECT_EQ(r.machine().area_byte(flag), flag == e.flag ? 0xAA : 0x00) << flag;
    }
    const std::string message =
        e.written ? "Write successfully........" : "Nothing changed, Keep original value.";
    EXPECT_EQ(r.text(e.row, e.col, message.size()), message);
    // The count is the changed bytes plus one for the flag. TextTyped changes two cells and makes
    // 3 writes; LastCellIsOverwritten changes all ten and makes 11.
    EXPECT_EQ(writes(r), e.store_writes);
}

const std::string kBlank20(20, ' ');

// Some results traced: of ABCDEFGHIJKL the first nine letters fill nine cells, then J, K and L
// land on the last one in turn and L stays. A blank GUID digit counts as its code 20h: as the low
// digit of A5 it gives A0h + 20h = C0h, as the high digit it is shifted out of the byte and leaves
// 05h. Retyping a digit in the other case is no change on page 6 but a write on page 8. Wallpaper
// digits are decimal, so 1 and 2 store 0Ch. An erased selection stores a blank on Q and P but zero
// on Y.
INSTANTIATE_TEST_SUITE_P(
    Pages, FieldEdit,
    ::testing::Values(
        Edit{"TextTyped", '2', 0xB0, kBlank20, "A b", "Ab" + std::string(18, ' '), 0xFC, true, 15,
             10, 3},
        Edit{"TextUnchanged", '2', 0xB0, kBlank20, "Left", kBlank20, -1, false, 15, 10, 0},
        Edit{"TextRetypedSame", '3', 0x00, "SN00000001", "S N", "SN00000001", -1, false, 15, 10, 0},
        Edit{"TextOneCell", '3', 0x00, "SN00000001", "Right X", "SX00000001", 0xFC, true, 15, 10,
             2},
        Edit{"BackspaceAtFirstCell", '3', 0x00, "SN00000001", "Backspace", " N00000001", 0xFC, true,
             15, 10, 2},
        Edit{"BackspaceMovesLeft", '3', 0x00, "SN00000001", "Right Right Backspace", "S 00000001",
             0xFC, true, 15, 10, 2},
        Edit{"LeftStopsAtFirstCell", '3', 0x00, "SN00000001", "Left Left Q", "QN00000001", 0xFC,
             true, 15, 10, 2},
        Edit{"LastCellIsOverwritten", '3', 0x00, "SN00000001", "\"ABCDEFGHIJKL\"", "ABCDEFGHIL",
             0xFC, true, 15, 10, 11},
        Edit{"UpDownDeleteDoNothing", '5', 0x40, kBlank20, "Up Down Del", kBlank20, -1, false, 15,
             10, 0},
        Edit{"FunctionKeyWritesItsCode", '5', 0x40, kBlank20, "F1 Ins",
             std::string("\0\xE0", 2) + std::string(18, ' '), 0xFC, true, 15, 10, 3},
        Edit{"GuidCaseOnly", '6', 0x98, "\xA1\x23\x45\x67\x89\xAB\xCD\xEF", "a",
             "\xA1\x23\x45\x67\x89\xAB\xCD\xEF", -1, false, 15, 10, 0},
        Edit{"GuidBlankLowDigit", '6', 0x98, "\xA5\x23\x45\x67\x89\xAB\xCD\xEF", "Right Space",
             "\xC0\x23\x45\x67\x89\xAB\xCD\xEF", 0xFC, true, 15, 10, 2},
        Edit{"GuidBlankHighDigit", '6', 0x98, "\xA5\x23\x45\x67\x89\xAB\xCD\xEF", "Space",
             "\x05\x23\x45\x67\x89\xAB\xCD\xEF", 0xFC, true, 15, 10, 2},
        Edit{"GuidRejectsOtherKeys", '6', 0x98, "\xA5\x23\x45\x67\x89\xAB\xCD\xEF", "g KP1 Z",
             "\xA5\x23\x45\x67\x89\xAB\xCD\xEF", -1, false, 15, 10, 0},
        Edit{"UuidSecondByte", '7', 0xA0, std::string(16, '\0'), "Right Right f F",
             std::string("\0\xFF", 2) + std::string(14, '\0'), 0xFC, true, 15, 10, 2},
        Edit{"OemCaseRewrites", '8', 0x68, "\x0A", "0 a", "\x0A", 0xFC, true, 15, 10, 2},
        Edit{"OemThirdDigitReplacesSecond", '8', 0x68, "\x0A", "1 2 3", "\x13", 0xFC, true, 15, 10,
             2},
        Edit{"FloppyUnchanged", 'F', 0xF3, "\x5C", "x", "\x5C", -1, false, 15, 10, 0},
        Edit{"KeyboardDigitToLetter", 'K', 0xF0, "S", "3", "K", -1, true, 21, 10, 1},
        Edit{"KeyboardErasedStoresNothing", 'K', 0xF0, "S", "Backspace", "S", -1, true, 21, 10, 0},
        Edit{"KeyboardRejectsFive", 'K', 0xF0, "S", "5 0", "S", -1, false, 21, 10, 0},
        Edit{"MediaErasedStoresBlank", 'Q', 0xE7, "\x02", "Backspace", " ", 0xFC, true, 21, 9, 2},
        Edit{"MediaSeven", 'Q', 0xE7, "\x02", "8 7", "\x07", 0xFC, true, 21, 9, 2},
        Edit{"ProjectRevTwo", 'P', 0x29, "\x01", "3 0 2", "\x02", 0xFC, true, 18, 10, 2},
        Edit{"ProjectRevErased", 'P', 0x29, "\x01", "Backspace", " ", 0xFC, true, 18, 10, 2},
        Edit{"OsSkuOne", 'O', 0x2A, std::string(1, '\0'), "2 1", "\x01", 0xFC, true, 18, 10, 2},
        Edit{"WallpaperBlankThenSeven", 'W', 0x20, "\x05", "Backspace Right 7", "\x07", 0xFC, true,
             21, 10, 2},
        Edit{"WallpaperTwelve", 'W', 0x20, "\x05", "1 2", "\x0C", 0xFC, true, 21, 10, 2},
        Edit{"ChannelErasedStoresZero", 'Y', 0xF8, "\x03", "Backspace", std::string(1, '\0'), 0xFC,
             true, 22, 10, 2},
        Edit{"ChannelFour", 'Y', 0xF8, std::string(1, '\0'), "5 4", "\x04", 0xFC, true, 22, 10, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldPage, EscWritesNothingAndShowsNoMessage) {
    rig::Rig r;
    const auto before = r.machine().area();
    const auto res = open_page(r, '2', "A B C Esc");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.machine().area(), before);
    // Row 15 is where a text page puts its message after Enter, so an empty row shows that Esc
    // took the path without a save.
    EXPECT_EQ(r.row(15), "");
    EXPECT_EQ(r.text(5, 32, 3), "ABC");  // the typed cells are only on the screen
}

// The platform moves two things independently. The model field starts at D2h or C5h with its own
// length, and the flag goes to FCh or FEh. The flag also depends on the page: layout-nv uses FEh
// for the text pages tested but FCh for page Q, and layout-bridge uses FCh for the model but FEh
// for the asset tag.
TEST(FieldPage, PlatformDecidesTheModelFieldAndTheChangeFlag) {
    struct Case {
        const char* profile;
        char page;
        const char* keys;
        uint8_t written_at;
        // Width of the field on the page. It is checked for the model page alone, since that is
        // the field whose length changes with the platform.
        int cells;
        uint8_t flag;
    } cases[] = {
        {"layout-nv", '4', "Z", 0xD2, 32, 0xFE},      {"layout-ati", '4', "Z", 0xD2, 30, 0xFC},
        {"layout-ati5955", '4', "Z", 0xC5, 34, 0xFC}, {"layout-bridge", '4', "Z", 0xC5, 34, 0xFC},
        {"default", '4', "Z", 0xC5, 34, 0xFC},        {"layout-nv", '2', "Z", 0xB0, 20, 0xFE},
        {"layout-bridge", '2', "Z", 0xB0, 20, 0xFE},  {"layout-nv", 'Q', "5", 0xE7, 1, 0xFC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.page);
        rig::Rig r(c.profile);
        open_page(r, c.page, std::string(c.keys) + " Enter Esc");
        // Page Q turns the typed digit into the number 5, while the text pages store the character
        // itself.
        EXPECT_EQ(r.machine().area_byte(c.written_at), c.page == 'Q' ? 5 : 'Z');
        EXPECT_EQ(r.machine().area_byte(c.flag), 0xAA);
        // FCh and FEh differ in bit 1 alone, so the XOR gives the other flag's offset, which must
        // stay clear.
        EXPECT_EQ(r.machine().area_byte(c.flag ^ 0x02), 0x00);
        if (c.page == '4') {
            // The bracket follows the last cell: column 66 for 34 cells, 64 for 32 and 62 for 30.
            EXPECT_EQ(r.text(5, 32 + c.cells, 1), "]");
            EXPECT_EQ(r.row(7),
                      "          STRING LENGTH      : " + std::to_string(c.cells) + " bytes");
        }
    }
}

TEST(FieldPage, ModelFieldKeepsItsCellsWhenTheTextHoldsControlBytes) {
    rig::Rig r;
    // Five characters and 29 blanks fill the 34 bytes. If the tab or the line feed acted as a
    // control character, the cells behind it would shift.
    r.poke(0xC5, "A\tB\nC" + std::string(29, ' '));
    open_page(r, '4', "Esc");
    // Column 66 is 32 + 34, so each byte took exactly one cell. The intact next row shows that the
    // line feed did not break the field.
    EXPECT_EQ(r.text(5, 66, 1), "]");
    EXPECT_EQ(r.row(6), "          OFFSET             : C5h");
}

TEST(LocalizationPage, EntryFieldWritesAllThreeCells) {
    rig::Rig r;
    // Enter with nothing typed still counts as a save: the three blanks of the entry field go to
    // 21h-23h and the change flag is set.
    open_page(r, 'L', "Enter Esc");
    expect_rows(r,
                {
                    {5, "          Notebook Model     : [Lumara 3100" + std::string(23, ' ') + "]"},
                    {7, "          Node Locallization Code:LOC[   ]"},
                    {17, "                Write successfully........"},
                });
    EXPECT_EQ(r.area_text(0x21, 3), "   ");
    EXPECT_EQ(r.machine().area_byte(0xFC), 0xAA);

    // A second rig gives an untouched store on a platform with the other flag offset. Two typed
    // characters leave the third cell blank, and the case of the letters is kept.
    rig::Rig typed("layout-nv");
    open_page(typed, 'L', "u K Enter Esc");
    EXPECT_EQ(typed.area_text(0x21, 3), "uK ");
    EXPECT_EQ(typed.machine().area_byte(0xFE), 0xAA);
}

// The code is a '#' and three characters, all inside the 34 cells of the model field. After 30
// characters the '#' is at index 30 and its last character at 33, the final cell; one character
// more pushes it out. In the last case a blank comes third, so AB is not taken as a code and the
// entry field appears.
TEST(LocalizationPage, CodeInTheModelTextIsShownNotEdited) {
    struct Case {
        std::string model;
        const char* shown;  // nullptr: the entry field
    } cases[] = {
        {"Lumara 3100#ABC", "          Node Locallization Code:LOC#ABC"},
        {std::string(30, 'x') + "#XYZ", "          Node Locallization Code:LOC#XYZ"},
        {std::string(31, 'x') + "#XY", nullptr},  // the third character is outside the field
        {"Lumara #AB 3100", nullptr},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        // Pads the model to its full 34 cells so that nothing of the rig's own model text remains
        // behind it. A model longer than 34 characters would make the count wrap round.
        r.poke(0xC5, c.model + std::string(34 - c.model.size(), ' '));
        const auto before = r.machine().area();
        // Esc serves both forms of the page: it is a key like any other for the shown code, and it
        // leaves the entry field without saving.
        open_page(r, 'L', "Esc");
        SCOPED_TRACE(c.model);
        // Neither form may write on the way out, so the whole area is compared, the change flags
        // included.
        EXPECT_EQ(r.machine().area(), before);
        if (c.shown) {
            EXPECT_EQ(r.row(7), c.shown);
            EXPECT_EQ(r.row(9), "          Press any key to return.....");
        } else {
            EXPECT_EQ(r.row(7), "          Node Locallization Code:LOC[   ]");
        }
    }
}

}  // namespace
