// Start-up dispatch, the banner, the two menu pages, the menu keys and the usage page.
#include "tesskar/menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tesskar/settings.h"
#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;
namespace settings = tesskar::settings;

// Runs the program on a rig with scripted keys and switches, then compares the text it draws and
// the status it returns with fixed expectations. A test passes its keys to run, which plays them
// in order, and afterwards reads either the final screen or an earlier frame. Frames are numbered
// from zero, so the count of keys pressed before a screen appears gives its index. The banner
// takes rows 0 to 7 and both page tables start at row 8, so the two can be checked separately on
// one screen.
Rows banner_rows() {
    return {
        {0, ""},
        {1, " ****************************** OSTREL CONFIDENTIAL ***************************"},
        {2, " ===================== EEPROM Utility Ver2.2.8 10/18/2007 ====================="},
        {3, "   Models Supported:"},
        {4, "    Ostrel Lumara: " + std::string(settings::kLumaraModels)},
        {5, "    Tessivo: " + std::string(settings::kTessivoModels)},
        {6, "    " + std::string(settings::kThirdLineLabel) + ": " +
                std::string(settings::kThirdLineModels)},
        {7, ""},
    };
}

// expect_rows looks just at the rows a table lists, which is why the banner and a page can be
// compared in turn on the same screen. A row listed with an empty string must be blank.
const Rows kPage1 = {
    {8, "    (0) Help"},
    {9, "    (1) Read Product information from EEPROM"},
    {10, "    (2) Read/Write Asset Tag from/to EEPROM     (Max.=20 characters)"},
    {11, "    (3) Read/Write Serial Number from/to EEPROM.(Max. = 10 Characters)"},
    {12, "    (4) Read/Write Notebook Model from/to EEPROM.(Max.= 34 characters)"},
    {13, "    (5) Read/Write Warranty info from/to EEPROM.(Max.=20 characters)"},
    {14, "    (6) Read/Write GUID Number from/to EEPROM. (Max.= 16 hex digits)"},
    {15, "    (7) Read/Write UUID Number from/to EEPROM. (Max.=32 hex digits)"},
    {16, "    (8) Read/Write OEM Branding ID from/to EEPROM.(Max.=02 hex digits)"},
    {17, "    (K) Read/Write Keyboard Matrix from/to EEPROM.(Max.=02 hex digits)"},
    {18, "    (Q) Read/Write Playdeck flag from/to EEPROM.(Max.=02 hex digits)"},
    {19, "    (P) Read/Write Project Rev from/to EEPROM. (Max. = 02 hex digits)"},
    {20, ""},
    {21, "    select next page using up or down key.If exit, please press ESC"},
    {22, ""},
};

// Rows 8 and 16 are listed as blank because page 1 has text there, so a page 2 drawn without
// clearing them would fail.
const Rows kPage2 = {
    {8, ""},
    {9, "    (F) Read/Write Floppy Drive status from/to EEPROM.(Max.=02 hex digits)"},
    {10, "    (O) Read/Write OS SKU from/to EEPROM"},
    {11, "    (L) Read/Write localization code from/to EEPROM"},
    {12, "    (W) Read/Write Wall Paper Flag from/to EEPROM"},
    {13, "    (E) Dump EEPROM Values into eeprom.txt"},
    {14, "    (T) Load eeprom.txt values into EEPROM"},
    {15, "    (Y) Read/Write Value About Channel ID"},
    {16, ""},
    {21, "    select next page using up or down key.If exit, please press ESC"},
};

TEST(Menu, FirstPageUnderTheBannerAndEscLeavesWithStatusOne) {
    rig::Rig r;
    const auto res = run(r, "Esc");
    EXPECT_EQ(res.status, 1);
    expect_rows(r, banner_rows());
    expect_rows(r, kPage1);
    // The cursor rests right after the prompt on row 21: four spaces and 63 characters fill
    // columns 0 to 66, which leaves it at 67.
    EXPECT_EQ(r.screen().cursor_row(), 21);
    EXPECT_EQ(r.screen().cursor_col(), 67);
}

TEST(Menu, DownShowsTheSecondPage) {
    rig::Rig r;
    run(r, "Down Esc");
    expect_rows(r, banner_rows());
    expect_rows(r, kPage2);
}

// Down comes first so that the redraw can be seen: on page 1, a key that did nothing would leave
// the same rows.
TEST(Menu, AnyOtherKeyBringsBackTheFirstPage) {
    // Up, an unassigned letter, the digit 9, a keypad digit and a keypad arrow.
    for (const char* key : {"Up", "x", "9", "KP2", "0x5000", "F1"}) {
        rig::Rig r;
        run(r, std::string("Down ") + key + " Esc");
        expect_rows(r, kPage1);
        // Frame 0 is page 1, frame 1 is page 2 and frame 2 is what the key brought up. The text is
        // the heading of option 2, spelled as the program draws it, so a keypad 2 taken for the
        // digit would show here.
        EXPECT_FALSE(r.frame(2).shows("ASSSET")) << key;
    }
}

// Options listed on one page must also open from the other, and letters must work in both cases.
// Each entry therefore runs twice, once from page 1 and once after Down.
TEST(Menu, EveryKeyWorksOnBothPagesAndPageOneFollows) {
    struct Case {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"0", "Usage: TESSKAR [options]"},
        {"1", "Type              EEPROM Strings"},
        {"2", "ASSSET Tag"},
        {"3", "Serial number"},
        {"4", "Notebook Model     : ["},
        {"5", "Warranty information:["},
        {"6", "GUID number"},
        {"7", "UUID number"},
        {"8", "OEM Branding ID    : ["},
        {"K", "Keyboard Matrix    : ["},
        {"k", "Keyboard Matrix    : ["},
        {"Q", "Playdeck Install  : ["},
        {"q", "Playdeck Install  : ["},
        {"P", "Set project Rev"},
        {"p", "Set project Rev"},
        {"F", "FDD Status"},
        {"f", "FDD Status"},
        {"O", "Set OS Sku"},
        {"o", "Set OS Sku"},
        {"L", "Node Locallization Code"},
        {"l", "Node Locallization Code"},
        {"W", "Wall paper flag select"},
        {"w", "Wall paper flag select"},
        {"Y", "Channel ID SET"},
        {"y", "Channel ID SET"},
        {"T", "Don't find eeprom.txt...So this task is fail!"},
        {"t", "Don't find eeprom.txt...So this task is fail!"},
        {"E", "Successfully Create eeprom.txt!"},
        {"e", "Successfully Create eeprom.txt!"},
    };
    for (const Case& c : cases) {
        for (const char* before : {"", "Down "}) {
            // The rig is new for each run because the cases disagree about the data sheet: T
            // expects no eeprom.txt, while E creates one.
            rig::Rig r;
            // The first Esc closes the option's screen and the second leaves the menu, which gives
            // status 1.
            const auto res = run(r, std::string(before) + c.keys + " Esc Esc");
            EXPECT_EQ(res.status, 1) << c.keys;
            // An empty prefix starts with the terminating null, so the option's screen is frame 1.
            // With "Down " page 2 takes frame 1 and the option moves to frame 2.
            const int page_frame = *before ? 2 : 1;
            EXPECT_TRUE(r.frame(page_frame).shows(c.shown)) << before << c.keys;
            expect_rows(r, kPage1);
        }
    }
}

// A dump or load from page 2 that fails without a key wait of its own: the message stays
// until a key, then page 1 is drawn. From the command line the same failures end at once.
TEST(Menu, DataSheetFailureWaitsForAKeyBeforePageOne) {
    struct Case {
        const char* keys;
        // Sets up the failure before the program starts. Neither lambda captures anything, so both
        // convert to a plain function pointer and get the path as an argument. For the dump, a
        // directory that already bears the sheet's name keeps a file from being created there.
        void (*prepare)(const std::string& sheet);
        // Row, then column. The load message is 47 characters long and ends without a new line,
        // hence "0,47"; the dump's last message is on row 4 and is followed by one, hence "5,0".
        const char* cursor;  // of the wait frame's header
        Rows shown;          // every other row of the wait frame is blank
    } cases[] = {
        {"Down T x Esc",
         [](const std::string& sheet) {
             // Binary mode keeps the line ending exactly as written. The temporary stream closes
             // at the end of the statement, so the sheet is complete before the run begins.
             std::ofstream(sheet, std::ios::binary) << "StartAddress    10H]\r\n";
         },
         "0,47",
         {{0, "1Module format is destoryed, so can't load....!"}}},
        {"Down E x Esc",
         [](const std::string& sheet) { std::filesystem::create_directory(sheet); },
         "5,0",
         {{1, "Reading Values From EEPROM,Please Waiting......"},
          {2, "Successfully Read.."},
          {3, "Create a dump file(eeprom.txt)....."},
          {4, "Don't create EEPROM Data sheet file"}}},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        c.prepare(r.dir() + "/eeprom.txt");
        const vnotebook::Area before = r.machine().area();
        EXPECT_EQ(run(r, c.keys).status, 1) << c.keys;
        const rig::Frame wait = r.frame(2);
        // This has to be a fatal check, because the loop below indexes rows 0 to 24 and would read
        // past the end of a shorter frame.
        ASSERT_EQ(wait.rows.size(), 25u) << c.keys;
        EXPECT_EQ(wait.header, std::string("--- screen 3 wait cursor ") + c.cursor + " underline");
        std::map<int, std::string> want(c.shown.begin(), c.shown.end());
        // Unlike expect_rows, this covers the full screen: a row absent from the map must be
        // empty, so any remains of the menu under the message fail the case.
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(wait.rows[row], want.count(row) ? want[row] : "") << c.keys << " row " << row;
        }
        // The x is used up by the wait, and the menu then draws page 1 as frame 3, where Esc ends
        // the run.
        EXPECT_TRUE(r.frame(3).shows("(0) Help")) << c.keys;
        expect_rows(r, kPage1);
        // A refused load must not have written part of the sheet, and a failed dump must not have
        // changed what it read.
        EXPECT_EQ(r.machine().area(), before) << c.keys;
    }
}

TEST(Usage, PageAfterTheBanner) {
    rig::Rig r;
    // Asking for the page with /? is a success and returns 0; the same page shown for a rejected
    // command line returns 2.
    const auto res = run(r, "Esc", {"/?"});
    EXPECT_EQ(res.status, 0);
    expect_rows(r, banner_rows());
    expect_rows(r, {
                       {8, "  Usage: TESSKAR [options]"},
                       {9, ""},
                       {10, "  options:"},
                       {11, "  </?>          : Help Menu"},
                       {12, "  </RE>         : Read Data from EEPROM according to defined address"},
                       {13, "  </RD>         : Read Data from EEPROM by user input address"},
                       {14, "  </WZ>         : Write Zero to EEPROM from 0x00 - 0xff."},
                       {15, "  </WF>         : Write 0xFF to EEPROM from 0x00 - 0xff."},
                       {16, "  </WH> <Start address> <End address> [String]"},
                       {17, "                : Write Hex Digits to EEPROM"},
                       {18, "  </WC> <Start address> <End address> [String]"},
                       {19, "                : Write Ascii Characters to EEPROM"},
                       {20, "  </dmp>   dump EEPROM a file(eeprom.txt)"},
                       {21, "  </load>  load eeprom.txt into EEPROM"},
                       {22, ""},
                       {23, "  Press any key to return to Main Menu"},
                   });
}

// A switch is accepted in all lower or all upper case, so /Re and /wZ are refused while /rd and
// /DMP run. /RD needs exactly two arguments, whereas the fill and the dump ignore extra words.
TEST(Switches, OnlyTheTwoFormsWithTheRightArgumentCountRun) {
    struct Case {
        std::vector<std::string> args;
        bool usage;
        int status;
    } cases[] = {
        {{"/Re"}, true, 2},
        {{"/wZ"}, true, 2},
        {{"-?"}, true, 2},
        {{"/RD", "00"}, true, 2},
        {{"/RD", "00", "01", "02"}, true, 2},
        {{"/wc", "40", "41"}, true, 2},
        {{"/WH", "10", "11", "0A", "x"}, true, 2},
        {{"/Load"}, true, 2},
        {{"/RD", "00", "01"}, false, 0},
        {{"/rd", "00", "01"}, false, 0},
        {{"/wz", "extra", "words"}, false, 0},
        {{"/DMP", "a", "b", "c"}, false, 0},
    };
    for (const Case& c : cases) {
        rig::Rig r;
        const auto res = run(r, "Esc", c.args);
        // Comparing two truth values lets one line check both directions: the usage title must be
        // on row 8 for a refused switch and must not be there for one that runs.
        EXPECT_EQ(r.row(8) == "  Usage: TESSKAR [options]", c.usage) << c.args[0];
        EXPECT_EQ(res.status, c.status) << c.args[0];
    }
}

TEST(Switches, BothCasesOfAFillRunTheFill) {
    for (const char* sw : {"/wz", "/WZ"}) {
        rig::Rig r;
        EXPECT_EQ(run(r, "", {sw}).status, 0);
        // A fatal check stops at the first wrong byte instead of reporting up to 256 of them.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(r.machine().area_byte(i), 0) << sw << " " << i;
    }
}

}  // namespace
