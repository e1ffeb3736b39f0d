// The option selectors: labels, lists, the accepted ranges, the refusal loop, the Playdeck
// install's two bytes and the TV-format board's branding.
#include "kordu/option_selectors.h"

#include <gtest/gtest.h>

#include "kordu/kordu.h"
#include "tests/kordu/kordu_rig.h"

namespace {

using kordu_test::count;
using kordu_test::stores;
using rig::body;
using rig::body_entry;
using Rows = std::vector<std::string>;

// Queues the whole key script before the program starts. A script has to lead back to a menu and
// end with q, unless the program is expected to end by itself.
rig::RunResult run_menu(rig::Rig& r, const std::string& keys) {
    r.keys(keys);
    return r.run(kordu::main, "kordu");
}

// A label routine, the value handed to it and the exact text it must print, including any blanks
// at the ends.
struct Label {
    void (*routine)(pc::Pc&, int);
    int value;
    const char* text;
};

// Most routines get their known values and one just past them, which must come out as reserved.
// PDselection differs: 0 to 7 print a label, some of them the reserved one, while 8 and 0Fh print
// nothing at all.
TEST(OptionLabels, EachRoutineNamesItsValues) {
    const std::vector<Label> cases = {
        {kordu::Keyboard_Type, 0, " All except Japan keyboard "},
        {kordu::Keyboard_Type, 1, " Japan keyboard "},
        {kordu::Keyboard_Type, 2, " Reserve"},
        {kordu::OS_Sku, 0, " Machine is shipped with non-Vista OS. "},
        {kordu::OS_Sku, 1, " Machine is shipped with Vista OS"},
        {kordu::OS_Sku, 255, " Reserve"},
        {kordu::Channel_ID, 0, " Generic image(current BTO/CTO image) "},
        {kordu::Channel_ID, 1, " Reserve for Ostrel CTO "},
        {kordu::Channel_ID, 2, " Unit is Quorvel Customer Model "},
        {kordu::Channel_ID, 3, " Unit is Dansett Customer Model "},
        {kordu::Channel_ID, 4, " Youth special edition "},
        {kordu::Channel_ID, 5, " Reserve"},
        {kordu::CvnLogo, 0, " Corvane Logo is before (project) 1.2 . "},
        {kordu::CvnLogo, 1, " Corvane Logo is after (project) 1.3 ."},
        {kordu::CvnLogo, -1, " Reserve"},
        {kordu::CvnSystem_Enclosure, 0, " NA"},
        {kordu::CvnSystem_Enclosure, 1, " Aurora"},
        {kordu::CvnSystem_Enclosure, 10, " Tidewater"},
        {kordu::CvnSystem_Enclosure, 11, "TBD"},
        {kordu::Project_Type, 0, " Soltra 1.0/1.1/1.2 & Miravel 1.0/1.1/1.2 "},
        {kordu::Project_Type, 1, " Soltra 1.3 & Miravel 1.3 ."},
        {kordu::Project_Type, 2, " Reserve"},
        {kordu::PDselection, 0, " Install (DVDK, PD3.0)"},
        {kordu::PDselection, 1, " Install (PD1.x, DVDK)"},
        {kordu::PDselection, 2, " Reserve"},
        {kordu::PDselection, 3, " Install (PDD2.x, PD3.0, PD4W)"},
        {kordu::PDselection, 7, " Reserve"},
        {kordu::PDselection, 8, ""},
        {kordu::PDselection, 0x0F, ""},
    };
    for (const Label& c : cases) {
        // A new rig for each case, so that its console holds the output of that one label.
        rig::Rig r;
        body = [&](pc::Pc& pc) { c.routine(pc, c.value); };
        auto res = r.run(body_entry, "labels");
        EXPECT_EQ(res.console, c.text) << c.value;
    }
}

TEST(OptionSelectors, ChannelSelectorScreen) {
    rig::Rig r;
    r.machine().write_area_byte(0xC8, 0x03);
    EXPECT_EQ(run_menu(r, "Enter c Esc q").status, 0);
    // Frames count from 0, one for each wait for a key: 0 is the first menu page, 1 the second
    // page after Enter, and 2 the selector opened by c.
    Rows f = r.frame(2).rows;
    // Rows are compared without trailing blanks, which is why the first one ends at "Model"
    // although the label routine prints a blank after it.
    const Rows expected = {
        " Channel ID : [03] Unit is Dansett Customer Model",
        "",
        "   Selections:",
        "         [0] Generic image(current BTO/CTO image.",
        "         [1] Reserve for Ostrel CTO.",
        "         [2] Unit is Quorvel Customer Model",
        "         [3] Unit is Dansett Customer Model",
        "         [4] Youth special edition",
        "         [5~FF] Reserve",
        "",
        "   Write:[03]",
        "",
        "",
        "",
        "",
        "",
        "   <ESC>......Exit",
        " <Enter>......Write",
    };
    // Goes through the full 25 rows, so text left over below the last expected row fails the test
    // too.
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(f[i], i < expected.size() ? expected[i] : "") << i;
    EXPECT_EQ(r.frame(2).header, "--- screen 3 wait cursor 10,10 block");
    EXPECT_EQ(stores(r), 0);
}

// Design n stands on row 3 + n, so 0Ah is on row 13. The row after it sums up 0Bh to 0Fh in one
// line, and the input line follows after a blank row.
TEST(OptionSelectors, WallpaperListShowsTheDesigns) {
    rig::Rig r;
    r.machine().write_area_byte(0xCA, 0x00);
    EXPECT_EQ(run_menu(r, "Enter w Esc q").status, 0);
    Rows f = r.frame(2).rows;
    EXPECT_EQ(f[3], "         [00] NA");
    EXPECT_EQ(f[4], "         [01] Aurora");
    EXPECT_EQ(f[13], "         [0A] Tidewater");
    EXPECT_EQ(f[14], "      [0B~0F] TBD");
    EXPECT_EQ(f[15], "");
    EXPECT_EQ(f[16], "   Write:[00]");
}

// One value typed into one selector. The offset is that of the option's byte in the area, the
// digits are the hex text as typed, and the last field tells whether the selector must take the
// value.
struct Choice {
    const char* name;
    const char* key;
    uint8_t offset;
    const char* title;
    const char* digits;
    bool stored;
};

class OptionRange : public testing::TestWithParam<Choice> {};

// A value in range is stored once; one out of range is refused, and after a key the same
// selector opens again, where ESC leaves without storing.
TEST_P(OptionRange, StoresOrRefuses) {
    const Choice& c = GetParam();
    rig::Rig r;
    // Starts from zero, a value that no case types, so a store and a refusal leave different bytes
    // behind.
    r.machine().write_area_byte(c.offset, 0x00);
    // The first Enter opens the second menu page, the one after the digits submits them, and x
    // answers the prompt for any key.
    std::string keys = std::string("Enter ") + c.key + " \"" + c.digits + "\" Enter x";
    // A refused value brings the selector back, so the script needs one more key to leave it
    // before q can reach the menu.
    if (!c.stored) keys += " Esc";
    auto res = run_menu(r, keys + " q");
    EXPECT_EQ(res.status, 0);
    uint8_t value = static_cast<uint8_t>(std::stoi(c.digits, nullptr, 16));
    EXPECT_EQ(r.machine().area()[c.offset], c.stored ? value : 0x00);
    EXPECT_EQ(stores(r), c.stored ? 1 : 0);
    if (c.stored) {
        int done = r.find_frame("Press any key return to main menu...");
        ASSERT_GE(done, 0);
        Rows f = r.frame(done).rows;
        auto at = std::find(f.begin(), f.end(), "Press any key return to main menu...");
        EXPECT_EQ(*(at - 1), "Write Succeed!");
        // Counting the title counts the openings of the selector: one when the value is stored,
        // two when it is refused.
        EXPECT_EQ(count(res.console, c.title), 1);
    } else {
        // The refusal does not clear the screen. The prompt ends without a line feed, so the
        // reopened selector's title continues on the prompt's own row, and the search below for
        // both texts joined together relies on that.
        int refused = r.find_frame("Your input is unvailable!!");
        ASSERT_GE(refused, 0);
        Rows f = r.frame(refused).rows;
        auto at = std::find(f.begin(), f.end(), "Your input is unvailable!!");
        EXPECT_EQ(*(at + 1), "");
        EXPECT_EQ(*(at + 2), "Press any key......");
        // After the key the same selector runs again, below the refusal.
        EXPECT_EQ(r.find_frame(std::string("Press any key......") + c.title, refused + 1),
                  refused + 1);
        EXPECT_EQ(count(res.console, c.title), 2);
    }
}

// Mostly pairs of the highest value taken and the first one refused; the logo uses FF for its
// refusal. Each pair also uses the menu key in lower case once and in upper case once, and 0a
// shows that hex digits may be typed in lower case.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionRange,
    testing::Values(Choice{"keyboard_1", "k", 0xC6, " Keyborad Type : [", "01", true},
                    Choice{"keyboard_2", "K", 0xC6, " Keyborad Type : [", "02", false},
                    Choice{"os_1", "o", 0xC7, " OS SKU : [", "01", true},
                    Choice{"os_2", "O", 0xC7, " OS SKU : [", "02", false},
                    Choice{"channel_4", "c", 0xC8, " Channel ID : [", "04", true},
                    Choice{"channel_5", "C", 0xC8, " Channel ID : [", "05", false},
                    Choice{"logo_1", "l", 0xC9, " Corvane Logo : [", "01", true},
                    Choice{"logo_ff", "L", 0xC9, " Corvane Logo : [", "FF", false},
                    Choice{"wallpaper_0a", "w", 0xCA, " Wallpaper Selection : [", "0a", true},
                    Choice{"wallpaper_0b", "W", 0xCA, " Wallpaper Selection : [", "0B", false},
                    Choice{"project_1", "j", 0xCE, " Project Type : [", "01", true},
                    Choice{"project_2", "J", 0xCE, " Project Type : [", "02", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Types 07, which is refused, and then 01 into the reopened selector without going through the
// menu. A retry that led to another option would change the wrong byte and show another title.
TEST(OptionSelectors, RefusedProjectTypeOpensTheProjectSelectorAgain) {
    rig::Rig r;
    auto res = run_menu(r, "Enter j \"07\" Enter x \"01\" Enter x q");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.machine().area()[0xCE], 0x01);
    EXPECT_EQ(stores(r), 1);
    EXPECT_EQ(count(res.console, " Project Type : ["), 2);
    EXPECT_EQ(count(res.console, " : ["), 2);  // no other selector's title
}

// The selector turns the 02 into 00 in the program's copy of the area and leaves the ROM as it is.
// A later store of another option then writes that copy back, the cleared byte included.
TEST(OptionSelectors, KeyboardByteTwoReadsAsZero) {
    rig::Rig r;
    r.machine().write_area_byte(0xC6, 0x02);
    EXPECT_EQ(run_menu(r, "Enter k Esc q").status, 0);
    EXPECT_EQ(r.frame(2).rows[0], " Keyborad Type : [00] All except Japan keyboard");
    EXPECT_EQ(r.frame(2).rows[10], "         [7] Reserve");
    EXPECT_EQ(r.machine().area()[0xC6], 0x02);  // not stored by itself
    // The second run has to open the selector again, because the program starts from the stored
    // area, where the byte is still 02. After that, Backspace goes back to the first page, and
    // option 1 makes the store.
    EXPECT_EQ(run_menu(r, "Enter k Esc Backspace 1 Enter x q").status, 0);
    EXPECT_EQ(r.machine().area()[0xC6], 0x00);  // taken along by the next store
}

// The low bit of the value is kept at C4h and the remaining bits at C5h. Here 01h and 07h read as
// 7 * 2 + 1 = 0Fh, and typing 05 stores 01h and 02h, as 2 * 2 + 1 = 5.
TEST(OptionSelectors, PlaydeckInstallSpreadsOverTwoBytes) {
    rig::Rig r;
    r.machine().write_area(0xC4, std::vector<uint8_t>{0x01, 0x07});
    EXPECT_EQ(run_menu(r, "7 \"05\" Enter x 7 Esc q").status, 0);
    // No label follows the value, because 0Fh is outside the range that has labels.
    EXPECT_EQ(r.frame(1).rows[0], " Playdeck Install : [0F]");
    EXPECT_EQ(r.frame(1).rows[3], "         [0] Install (DVDK, PD3.0)");
    EXPECT_EQ(r.frame(1).rows[10], "         [7] Reserve");
    EXPECT_EQ(r.frame(1).rows[12], "   Write:[0F]");
    EXPECT_EQ(r.machine().area()[0xC4], 0x01);
    EXPECT_EQ(r.machine().area()[0xC5], 0x02);
    // One store for each of the two bytes, though a single value was typed.
    EXPECT_EQ(stores(r), 2);
    // Each typed character makes a frame of its own: 1 is the selector, 2 and 3 follow the two
    // digits, 4 shows the result, 5 is the menu and 6 the selector opened again.
    EXPECT_EQ(r.frame(4).rows[14], "Write Succeed!");
    EXPECT_EQ(r.frame(6).rows[0], " Playdeck Install : [05] Reserve");
}

// 08 is refused before either byte is touched, so both stores belong to the 03 typed afterwards,
// which splits into 1 and 1.
TEST(OptionSelectors, PlaydeckRefusesEightAndAbove) {
    rig::Rig r;
    r.machine().write_area(0xC4, std::vector<uint8_t>{0x00, 0x00});
    auto res = run_menu(r, "7 \"08\" Enter x \"03\" Enter x q");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.machine().area()[0xC4], 0x01);
    EXPECT_EQ(r.machine().area()[0xC5], 0x01);
    EXPECT_EQ(stores(r), 2);
    EXPECT_EQ(count(res.console, "Your input is unvailable!!"), 1);
    EXPECT_EQ(count(res.console, " Playdeck Install : ["), 2);
}

TEST(OptionSelectors, FailingStoreEndsKordu) {
    rig::Rig r;
    r.set("fail.9610.0198", "45");
    r.machine().write_area(0xC4, std::vector<uint8_t>{0x00, 0x00});
    // The script stops after Enter, because the failed store ends the program and no further key
    // is asked for.
    auto res = run_menu(r, "7 \"05\" Enter");
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(r.machine().area()[0xC4], 0x00);
    // The counter includes the failed attempt. A count of 2 would mean that the program went on to
    // the second byte after the first had failed.
    EXPECT_EQ(stores(r), 1);  // no second attempt
    EXPECT_NE(res.console.find("Update BIOS ROM Data failed, Error Code 45 !! \n"),
              std::string::npos);
}

// On this board the byte at C6h holds the branding, while the keyboard selector uses the same
// offset on the default one. The option is reached from the first menu page, so its screen is
// frame 1.
TEST(Branding, OnTheTvFormatBoardStoresZeroOrOne) {
    rig::Rig r("kordu-tv");
    r.machine().write_area_byte(0xC6, 0x00);
    auto res = run_menu(r, "s \"02\" Enter x \"01\" Enter x q");
    EXPECT_EQ(res.status, 0);
    Rows f = r.frame(1).rows;
    const Rows expected = {" Set Branding : [00]",
                           "    [00] Lumara and Tessivo branding",
                           "    [01] Corvane branding",
                           "",
                           "",
                           " Please input [00] or [01]",
                           " Write:[00]"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f[i], expected[i]) << i;
    EXPECT_EQ(r.machine().area()[0xC6], 0x01);
    EXPECT_EQ(stores(r), 1);
    // 02 is refused once and the selector opens a second time, where 01 is accepted; this accounts
    // for the single store.
    EXPECT_EQ(count(res.console, "Your input is unvailable!!"), 1);
    EXPECT_EQ(count(res.console, " Set Branding : ["), 2);
}

}  // namespace
