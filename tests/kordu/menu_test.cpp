// The interactive menu: its pages on the TV-format board and elsewhere, the key dispatch,
// the field editors and the product information pages.
#include <gtest/gtest.h>

#include "kordu/kordu.h"
#include "tests/kordu/kordu_rig.h"

namespace {

using kordu_test::count;
using kordu_test::stores;
using Rows = std::vector<std::string>;

// The nine rows that head a menu page. On an ordinary board they fill rows 0 to 8, except on page
// 2, where the first of them has scrolled away.
const Rows kHeadRows = {
    " ====================  EEPROM Utility v3.A.0  2008/01/03  =====================",
    " Models Supported:",
    "    Lumara  : 3100, 3150, 3200, 4100, 4150, 4200",
    "    Tessivo : T20, T21, T25, T30, T35",
    "    Corvane : C10, C12, C15",
    "",
    " <D>: Dump Product Information.",
    " <Q>: EXIT",
    "",
};

// With the heading above them these stand on rows 9 to 18, so the tests recognise page 1 by
// finding Help on row 9.
const Rows kPage1Items = {
    " <0>: Help",
    " <1>: Read/Write Serial Number.               [Offset:00]   (Max=10 characters)",
    " <2>: Read/Write Warranty Info.               [Offset:40]   (Max=20 characters)",
    " <3>: Read/Write OEM Branding ID.             [Offset:68]   (Max=01 hex digits)",
    " <4>: Read/Write GUID Number.                 [Offset:98]   (Max=08 hex digits)",
    " <5>: Read/Write UUID Number.                 [Offset:A0]   (Max=16 hex digits)",
    " <6>: Read/Write Asset Tag.                   [Offset:B0]   (Max=20 characters)",
    " <7>: Read/Write Playdeck Install Selection.  [Offset:C4,C5](Max=01 hex digits)",
    " <8>: Read/Write Model ID.                    [Offset:D2]   (Max=32 characters)",
    " <P>: Read/Write Product Number.              [Offset:F2]   (Max=14 characters)",
};

// Appends the parts in order, so a page can be put together from the shared blocks and literal
// rows.
Rows join(std::initializer_list<Rows> parts) {
    Rows all;
    for (const Rows& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Compares all 25 rows of the screen and expects a blank wherever the list has ended. Page 1 lists
// 24 rows, so row 24 must be empty, and an empty list stands for a cleared screen. The frame must
// have at least 25 rows.
void expect_rows(const Rows& actual, const Rows& expected, const std::string& what) {
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(actual[i], i < expected.size() ? expected[i] : "") << what << " row " << i;
    }
}

// Starts kordu without arguments, which leads straight to the menu. The script must hold a key for
// each wait up to the exit, because a run that is out of keys is ended early.
rig::RunResult run_menu(rig::Rig& r, const std::string& keys) {
    r.keys(keys);
    return r.run(kordu::main, "kordu");
}

// The hint and its line feed scroll the page by two rows past the banner.
TEST(Menu, PagesOnAnOrdinaryBoard) {
    rig::Rig r;
    // The two Enters and the q answer three waits, so frames 0, 1 and 2 are pages 1, 2 and 3.
    EXPECT_EQ(run_menu(r, "Enter Enter q").status, 0);
    const std::string choice = "                        Please Enter Your Choice:";
    expect_rows(r.frame(0).rows,
                join({kHeadRows,
                      kPage1Items,
                      {"", "", choice, "",
                       "                                                           <Enter> Next "
                       "page"}}),
                "page 1");
    // The line feed after the hint on row 23 leaves the cursor at the start of the last row.
    EXPECT_EQ(r.frame(0).header, "--- screen 1 wait cursor 24,0 underline");
    // Page 2's logo line is 80 characters wide, so it takes two rows.
    expect_rows(r.frame(1).rows,
                join({Rows(kHeadRows.begin() + 1, kHeadRows.end()),
                      {" <K>: Read/Write Keborad Type.                [Offset:C6]   (Max=01 hex "
                       "digits)",
                       " <O>: Read/Write OS SKU.                      [Offset:C7]   (Max=01 hex "
                       "digits)",
                       " <C>: Read/Write Channel ID.                  [Offset:C8]   (Max=01 hex "
                       "digits)",
                       " <L>: Read/Write Corvane Logo.                 [Offset:C9]   (Max=01 hex "
                       "digits)",
                       "",
                       " <W>: Read/Write Wallpaper Selection.         [Offset:CA]   (Max=01 hex "
                       "digits)",
                       " <T>: Read/Write Location Code To support CTO.[Offset:CB~CD](Max=03 hex "
                       "digits)",
                       " <J>: Read/Write Project Type.                [Offset:CE]   (Max=01 hex "
                       "digits)",
                       "", "", "", "", "", choice, "",
                       "    <BackSpace>Previous page                               <Enter> Next "
                       "page"}}),
                "page 2");
    // Ten blank rows fill the page so that the prompt stays on row 21, the same row as on the
    // other two pages.
    expect_rows(r.frame(2).rows,
                join({kHeadRows,
                      {" <B>: Backup Settings to file                              (Max path "
                       "length=40)",
                       " <R>: Restore Settings from file                           (Max path "
                       "length=40)",
                       "", "", "", "", "", "", "", "", "", "", choice, "",
                       "    <BackSpace>Previous page"}}),
                "page 3");
}

TEST(Menu, TvFormatBoardHasOnePageWithResetAndBranding) {
    rig::Rig r("kordu-tv");
    // There is no second page here, so Enter and Backspace only draw the same page again and the
    // three frames must be equal.
    EXPECT_EQ(run_menu(r, "Enter Backspace q").status, 0);
    const Rows page = join({{" ****************************** OSTREL CONFIDENTIAL "
                             "****************************",
                             "***"},
                            kHeadRows,
                            kPage1Items,
                            {" <9>: Reset TV format.", " <S>: Set Branding.",
                             "                        Please Enter Your Choice:"}});
    for (int n = 0; n < 3; ++n) expect_rows(r.frame(n).rows, page, "frame " + std::to_string(n));
    // Without a page hint nothing scrolls and the banner stays in view. The prompt is the 24th
    // row, and the cursor stands right behind its 49 characters.
    EXPECT_EQ(r.frame(0).header, "--- screen 1 wait cursor 23,49 underline");
}

TEST(Menu, KeysActOnlyOnTheirPage) {
    rig::Rig r;
    // Page 2 ignores 1 and 7; page 1 ignores K and B; page 3 ignores Enter.
    EXPECT_EQ(run_menu(r, "K b Enter 1 7 Enter Enter q").status, 0);
    // Eight keys answer eight waits, frames 0 to 7, and the exit adds the ninth frame.
    EXPECT_EQ(r.frame_count(), 9);
    for (int n : {0, 1, 2}) EXPECT_EQ(r.frame(n).rows[9], " <0>: Help") << n;
    // Page 2 is looked for on row 8, not 9, because its wrapped logo line scrolls the page up by
    // one more row.
    for (int n : {3, 4, 5}) EXPECT_EQ(r.frame(n).rows[8].substr(0, 5), " <K>:") << n;
    for (int n : {6, 7}) EXPECT_EQ(r.frame(n).rows[9].substr(0, 5), " <B>:") << n;
    EXPECT_EQ(stores(r), 0);
    EXPECT_EQ(r.row(0), "");  // Q clears the screen first
}

TEST(Menu, NineAndSDoNothingOffTheTvFormatBoard) {
    rig::Rig r;
    // Frame 1 follows the 9 and frame 2 the S. The x ends the wait that S makes, and the capital Q
    // shows that letters work in either case.
    EXPECT_EQ(run_menu(r, "9 S x Q").status, 0);
    EXPECT_EQ(r.frame(1).rows[9], " <0>: Help");  // 9 redraws the page
    expect_rows(r.frame(2).rows, {}, "S waits on a cleared screen");
    // The trace and the machine's own counter are both checked: the reset call must not be tried
    // at all, not merely fail.
    EXPECT_EQ(count(r.trace(), "int 15 AX=9611"), 0);
    EXPECT_EQ(r.machine().get("model.tv_resets"), "0");
}

// The reset call sets up no buffer of its own but relies on the registers left by the load of the
// model data. A call placed between the two, or a change to its registers, would alter what the
// reset receives.
TEST(Menu, ResetOnTheTvFormatBoardUsesTheBufferOfThePrecedingCall) {
    rig::Rig r("kordu-tv");
    EXPECT_EQ(run_menu(r, "9 x q").status, 0);
    EXPECT_EQ(r.frame(1).rows[0], "Reset TV Format Succeed!");
    EXPECT_EQ(r.machine().get("model.tv_resets"), "1");
    const std::string& t = r.trace();
    size_t read = t.find("int 15 AX=9610 BX=0298 ");
    size_t reset = t.find("int 15 AX=9611 BX=0133 ");
    ASSERT_NE(reset, std::string::npos);
    // Picks the 15 characters from the first "CX=" at or after the given call, which lets the
    // register values of the two calls be compared as text.
    auto regs = [&](size_t at) { return t.substr(t.find("CX=", at), 15); };
    EXPECT_EQ(regs(reset), regs(read));
}

TEST(Menu, HelpItemShowsUsageAndComesBackToPageOne) {
    rig::Rig r;
    // Going to page 2 and back first shows that a page already turned does not change what 0 does.
    // The usage screen is then frame 3, and the x brings up page 1 as frame 4.
    EXPECT_EQ(run_menu(r, "Enter Backspace 0 x q").status, 0);
    EXPECT_EQ(r.frame(3).rows[2], " Model Extention Data Read/Write Utility");
    EXPECT_EQ(r.frame(4).rows[9], " <0>: Help");
    EXPECT_EQ(count(r.trace(), "int 15 AX=9610 BX=0298 "), 1);  // not loaded again
    // Esc on the usage screen ends the whole run with status 1 here too, as it does after "/?".
    EXPECT_EQ(run_menu(r, "0 Esc").status, 1);
}

// One accepted edit. The length of stored is the full width of the field, so it covers the bytes
// that the keys left alone as well as the typed ones.
struct Edit {
    const char* name;
    std::string keys;  // from page 1 to the accepted dialog
    uint8_t offset;
    std::string stored;
};

class FieldEditor : public testing::TestWithParam<Edit> {};

TEST_P(FieldEditor, StoresTheFieldOnce) {
    const Edit& e = GetParam();
    rig::Rig r;
    // An area full of 'o' makes the text fields start full and lets a stray write beside a field
    // show up.
    r.machine().write_area(0, std::vector<uint8_t>(256, 'o'));
    auto before = r.machine().area();
    // After the accepted dialog the x answers the success message and the q leaves the menu.
    EXPECT_EQ(run_menu(r, e.keys + " x q").status, 0);
    EXPECT_EQ(r.area_text(e.offset, e.stored.size()), e.stored);
    auto after = r.machine().area();
    // The field's neighbours must keep their 'o', although the store sends the whole buffer.
    for (size_t k = 0; k < 256; ++k) {
        if (k < e.offset || k >= e.offset + e.stored.size()) {
            EXPECT_EQ(after[k], before[k]) << k;
        }
    }
    EXPECT_EQ(stores(r), 1);
    // The rig is an ordinary board, so even the Model ID and Product Number cases must not reset
    // the TV format.
    EXPECT_EQ(count(r.trace(), "int 15 AX=9611"), 0);
}

// Typing replaces characters from the left. In the serial case AB overwrites two of the ten, Del
// drops a third, and the nine left are followed by a zero byte. In the warranty case Ins makes
// room for W again after the Del, so all 20 stay in use. The location code is on page 2, hence its
// leading Enter. Strings with zero bytes need an explicit length or they would end at the first
// one.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldEditor,
    testing::Values(
        Edit{"serial", "1 \"AB\" Del Enter", 0x00, "ABooooooo" + std::string(1, '\0')},
        Edit{"warranty", "2 Del Ins \"W\" Enter", 0x40, "Wooooooooooooooooooo"},
        Edit{"brand", "3 f 1 Enter", 0x68, "\xF1"},
        Edit{"guid", "4 \"0011223344556677\" Enter", 0x98,
             std::string("\x00\x11\x22\x33\x44\x55\x66\x77", 8)},
        Edit{"uuid", "5 \"000102030405060708090A0B0C0D0E0F\" Enter", 0xA0,
             std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16)},
        Edit{"asset", "6 \"TAG\" Enter", 0xB0, "TAGooooooooooooooooo"},
        Edit{"model", "8 \"Lumara\" Enter", 0xD2, "Lumaraoooooooooooooooooooooooooo"},
        Edit{"product", "p \"PN-1\" Enter", 0xF2, "PN-1oooooooooo"},
        Edit{"loc", "Enter t Del Del Del \"X\" Enter", 0xCB, std::string("X\0\0", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditors, SerialEditorScreen) {
    rig::Rig r;
    // Replaces the third character of the serial number with the control code 01h. The line that
    // shows the value prints a dot for it, while the edit field shows the character's own glyph.
    r.poke(0x00, std::string("SN\x01", 3));
    EXPECT_EQ(run_menu(r, "1 Esc q").status, 0);
    Rows f = r.frame(1).rows;
    EXPECT_EQ(f[0], " Serial Number: [SN.0000001]");
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[2], " Write:[SN\u263A0000001]");
    // The help lines stand six and seven rows below the field, here on rows 8 and 9 for a field on
    // row 2.
    EXPECT_EQ(f[8], "   <ESC>......Exit");
    EXPECT_EQ(f[9], " <Enter>......Write");
    // Column 8 is the first character behind " Write:[", and the block cursor means replace mode.
    EXPECT_EQ(r.frame(1).header, "--- screen 2 wait cursor 2,8 block");
    // ESC: the message and at once the page again.
    EXPECT_EQ(r.frame(2).rows[9], " <0>: Help");
    EXPECT_EQ(stores(r), 0);
}

TEST(FieldEditors, ModelIdAndLocEditorsExplainTheirFormat) {
    rig::Rig r;
    r.poke(0xCB, "ABC");
    // Frame 1 is the model editor. Esc brings back page 1 as frame 2, Enter page 2 as frame 3, and
    // t the location code editor as frame 4.
    EXPECT_EQ(run_menu(r, "8 Esc Enter t Esc q").status, 0);
    Rows model = r.frame(1).rows;
    EXPECT_EQ(model[1], "");
    EXPECT_EQ(model[2], "    BIOS before 1.5C07: Lumara 3100 (x123xx##BAB)");
    EXPECT_EQ(model[3], "    BIOS 1.5C07 and later: Lumara 3100");
    EXPECT_EQ(model[4], "");
    // Only the label is compared, because the field behind it shows whatever model ID the machine
    // starts with.
    EXPECT_EQ(model[5].substr(0, 7), " Write:");
    Rows loc = r.frame(4).rows;
    expect_rows(loc,
                {"LOC# : [ABC]", "", "",
                 "    For BTO ,it is from the last three bytes of SKU# 'xxxxxx#yyy'.", "",
                 "    For CTO ,SKU# is set to base unit AV ,so no 'xxxxxx#yyy'.", "",
                 " Write:[ABC]", "", "", "", "", "", "   <ESC>......Exit", " <Enter>......Write"},
                "loc editor");
}

TEST(FieldEditors, EscapeWritesNothing) {
    rig::Rig r;
    auto before = r.machine().area();
    // The page, the empty dialog and the redraw after each of the three letters make frames 0 to
    // 4, so frame 5 is the first one after Esc.
    auto res = run_menu(r, "6 \"XYZ\" Esc q");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_EQ(stores(r), 0);
    // The message is gone at once: the page is drawn again without waiting.
    EXPECT_NE(res.console.find("Write Failed!\n"), std::string::npos);
    EXPECT_EQ(r.frame(5).rows[9], " <0>: Help");
}

TEST(FieldEditors, SuccessWaitsForAKey) {
    rig::Rig r;
    // Enter without an edit still counts as accepted: the unchanged field is stored and the
    // success message waits for the x.
    EXPECT_EQ(run_menu(r, "1 Enter x q").status, 0);
    Rows done = r.frame(2).rows;
    EXPECT_EQ(done[3], "");
    EXPECT_EQ(done[4], "Write Succeed!");
    // The cursor stands directly behind the 14 characters of the message, so no line feed has been
    // printed at this point.
    EXPECT_EQ(r.frame(2).header, "--- screen 3 wait cursor 4,14 block");
}

// These two fields are followed by a reset of the TV format, and its message appears on the row
// below the first without another key press.
TEST(FieldEditors, ModelIdAndProductNumberResetTheTvFormatOnTheTvBoard) {
    for (const char* key : {"8", "P"}) {
        rig::Rig r("kordu-tv");
        EXPECT_EQ(run_menu(r, std::string(key) + " Enter x q").status, 0);
        EXPECT_EQ(r.machine().get("model.tv_resets"), "1") << key;
        Rows done = r.frame(2).rows;
        // The message comes two rows below the field. The model editor's explanation pushes its
        // field down to row 5, so the message is on row 7; the product number field is on row 2,
        // which gives row 4.
        int row = key[0] == '8' ? 7 : 4;
        EXPECT_EQ(done[row], "Write Succeed!") << key;
        EXPECT_EQ(done[row + 1], "Reset TV Format Succeed!") << key;
        // The reset comes after the store.
        EXPECT_LT(r.trace().find("AX=9610 BX=0198"), r.trace().find("AX=9611 BX=0133"));
    }
    // The serial number stands for a field without this link: it is stored, but the reset count
    // stays at 0.
    rig::Rig other("kordu-tv");
    EXPECT_EQ(run_menu(other, "1 Enter x q").status, 0);
    EXPECT_EQ(other.machine().get("model.tv_resets"), "0");
}

TEST(FieldEditors, FailedTvResetEndsKorduAfterTheStore) {
    rig::Rig r("kordu-tv");
    // Makes the reset call fail with code 9, the number that the message shows.
    r.set("fail.9611", "9");
    r.poke(0xF2, "OLD");
    // The script ends with Enter because kordu leaves by itself after the failure; there is no
    // wait for a key and no return to the menu.
    EXPECT_EQ(run_menu(r, "P \"NEW\" Enter").status, 1);
    // Both messages share a row since the line feed that normally parts them has not been printed
    // yet.
    EXPECT_EQ(r.row(4), "Write Succeed!Reset TV format failed, Error Code  9 !!");
    // The failed reset does not undo the store that came before it.
    EXPECT_EQ(r.area_text(0xF2, 3), "NEW");
}

TEST(ProductInformation, PageOne) {
    rig::Rig r;
    // Longer than the page can show: it prints 18 characters, from S to the second hyphen,
    // although the editor takes only ten.
    r.poke(0x00, "SERIAL-0123456789-EXTRA");
    // Ends in 01h and 7Fh to show that control codes become dots, as do the ten bytes after them.
    r.poke(0x40, std::string("Warranty\x01\x7F", 10));
    // The page merges these two bytes into one value: 01 and 01 are shown as 03.
    r.machine().write_area(0xC4, std::vector<uint8_t>{0x01, 0x01});
    EXPECT_EQ(run_menu(r, "d Esc q").status, 0);
    Rows p = r.frame(1).rows;
    auto area = r.machine().area();
    // Taken from the area because the test does not set the GUID itself. Each step writes two
    // digits and a NUL at 2 * k, and the next step overwrites that NUL, so 16 digits need 17
    // characters.
    char guid[17];
    for (int k = 0; k < 8; ++k) std::snprintf(guid + 2 * k, 3, "%02X", area[0x98 + k]);
    char uuid[33];
    for (int k = 0; k < 16; ++k) std::snprintf(uuid + 2 * k, 3, "%02X", area[0xA0 + k]);
    std::string model(area.begin() + 0xD2, area.begin() + 0xF2);
    // Applies the page's own rule to the expected text: anything outside 20h to 7Eh is shown as a
    // dot.
    for (char& c : model) c = (c >= 0x20 && c <= 0x7E) ? c : '.';
    expect_rows(p,
                {" ====================      Product Information   1 / 2  =======================",
                 "",
                 "",
                 "           Serial Number [00]: [SERIAL-0123456789-]",
                 "",
                 "          Warranty info. [40]: [Warranty............]",
                 "",
                 "                Brand ID [68]: [00]",
                 "",
                 std::string("                    GUID [98]: [") + guid + "]",
                 "",
                 std::string("                    UUID [16]: [") + uuid + "]",
                 "",
                 "               Asset Tag [B0]: [                    ]",
                 "",
                 "         PD Selection [C4,C5]: [03] Install (PDD2.x, PD3.0, PD4W)",
                 "",
                 "                Model ID [D2]: [" + model + "]",
                 "",
                 "          Product Number [F2]: [..............]",
                 "",
                 "",
                 "",
                 "                                  <Q>:Quit <Esc>:Return      <Enter> Next page"},
                "product page 1");
    EXPECT_EQ(r.frame(2).rows[9], " <0>: Help");  // ESC returns to the menu page
}

TEST(ProductInformation, PageTwoAndTheKeyboardCorrection) {
    rig::Rig r;
    // Fills C6 to CE in one go: five single-byte fields, the three letters of the location code at
    // CB to CD, and the project type. The keyboard byte 02 is the one the page is expected to
    // correct.
    r.machine().write_area(0xC6,
                           std::vector<uint8_t>{0x02, 0x01, 0x04, 0x00, 0x0B, 'L', 'O', 'C', 0x01});
    EXPECT_EQ(run_menu(r, "d Enter Esc q").status, 0);
    // The keyboard line shows 00 although 02 is stored, so the correction must come before the
    // line is printed.
    expect_rows(r.frame(2).rows,
                {" ====================      Product Information   2 / 2  =======================",
                 "",
                 "",
                 "             Keyborad ID [C6]: [00] All except Japan keyboard",
                 "",
                 "                  OS Sku [C7]: [01] Machine is shipped with Vista OS",
                 "",
                 "              Channel ID [C8]: [04] Youth special edition",
                 "",
                 "             Corvane Logo [C9]: [00] Corvane Logo is before (project) 1.2 .",
                 "",
                 "     Wallpaper Selection [CA]: [0B]TBD",
                 "",
                 "                 LOC# [CB~CD]: [LOC]",
                 "",
                 "            Project Type [CE]: [01] Soltra 1.3 & Miravel 1.3 .",
                 "",
                 "",
                 "",
                 "",
                 "",
                 "",
                 "",
                 "  <BackSpace>Previous page        <Q>:Quit <Esc>:Return"},
                "product page 2");
    // Corrected in the working buffer only: nothing is stored by the page itself.
    EXPECT_EQ(r.machine().area()[0xC6], 0x02);
    // Looking at the page must not write, even though the buffer now differs from the stored area.
    EXPECT_EQ(stores(r), 0);

    // The next store of any field takes the correction along.
    EXPECT_EQ(run_menu(r, "d Enter Esc 1 Enter x q").status, 0);
    // The edit was to the serial number, but a store sends all 256 bytes of the working buffer, so
    // C6 changes from 02 to 00 with it.
    EXPECT_EQ(r.machine().area()[0xC6], 0x00);
}

TEST(ProductInformation, PageKeys) {
    rig::Rig r;
    // Backspace on page 1 and Enter on page 2 only redraw; any other key too.
    EXPECT_EQ(run_menu(r, "D Backspace Enter Enter z Backspace q").status, 0);
    std::vector<std::string> titles;
    // Skips frame 0, the menu, and the last frame, the exit. The six between them are product
    // pages, and columns 49 to 53 of their first row hold the page number.
    for (int n = 1; n < r.frame_count() - 1; ++n)
        titles.push_back(r.frame(n).rows[0].substr(49, 5));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"1 / 2", "1 / 2", "2 / 2", "2 / 2", "2 / 2", "1 / 2"}));
    // q ends kordu at once, on a cleared screen.
    expect_rows(r.frame(r.frame_count() - 1).rows, {}, "after q");
    // The last frame is the exit itself and not another wait, so q does not go back to the menu as
    // Esc does.
    EXPECT_NE(r.frame(r.frame_count() - 1).header.find(" exit "), std::string::npos);
}

}  // namespace
