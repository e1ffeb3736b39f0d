// The option pages: the current-value line each byte value selects, the exact choice lines
// (which for the install form depend on the model and the platform byte), what each choice
// sets, and that a key a page does not offer changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dovel/settings.h"
#include "tests/dovel/dovel_rig.h"
#include "tests/support/case_name.h"

namespace dovel_test {
namespace {

namespace settings = dovel::settings;
using Bytes = std::vector<std::pair<uint8_t, uint8_t>>;

// The signature decides the form of page A: without flags it is a plain on/off choice, with the
// other two it is the install form. The remaining pages are tested without flags.
const std::string_view kNone = "ZZZ";                    // no model flags
const std::string_view kV2 = settings::kGroup6[0];       // install form, v2 only
const std::string_view kInstall = settings::kGroup5[0];  // install form by platform byte

// Designs count from 1, as the stored byte does, since 0 stands for the default; the table counts
// from 0. Callers pass 1 to 10, and a 0 would wrap round to an index far outside the table.
std::string wallpaper(size_t design) {
    return std::string(settings::kWallpaperDesigns[design - 1]);
}

// A case by its keys, the bytes it starts from and the model family where it is not the one
// without flags.
std::string case_of(std::string_view signature, const std::string& keys, const Bytes& bytes) {
    // The name starts with the keys, followed by each offset and value, so a failing case can be
    // recognised from its name alone. The signature adds a word just for the two install families.
    std::string words = "key " + keys;
    for (auto [offset, value] : bytes) words += " " + rig::hex(offset) + " " + rig::hex(value);
    if (signature == kV2) words += " v2";
    if (signature == kInstall) words += " install";
    return rig::case_name(words, 64);
}

// Each pair is poked as a single byte. Offsets that are not listed keep what the rig's machine
// holds, so a case lists the bytes its page depends on.
void put(DovelRig& r, const Bytes& bytes) {
    for (auto [offset, value] : bytes) r.poke(offset, {value});
}

struct Current {
    std::string_view signature;
    char key;
    Bytes bytes;
    // The complete text of the row; a longer or shorter line fails.
    std::string line;
};

class CurrentLines : public ::testing::TestWithParam<Current> {};

// A page chooses its line from the stored byte when it opens, so one key is enough and nothing is
// written.
TEST_P(CurrentLines, NameTheByteValueOnRowFive) {
    const Current& c = GetParam();
    DovelRig r;
    r.signature(c.signature);
    put(r, c.bytes);
    EXPECT_EQ(r.dovel({}, std::string(1, c.key)).status, kNoMoreKeys);
    // The line stands on row 4 counted from 0, with four blank rows above and one below.
    EXPECT_EQ(r.rows(0, 6), (std::vector<std::string>{"", "", "", "", c.line, ""}));
}

// Pages differ in how they treat unexpected values. Page 8 wants an exact match, so 81h is
// unknown, while page C looks at the same byte F4h and tells 2.1 from 2.0 by its lowest bit: 81h
// and 01h both read 2.1. Page 9 takes anything but 1 and 2 as US. The install forms read F6h and
// F7h as a pair: with F6h zero, a nonzero F7h is undefined, and the nonzero pair 02h, 03h reads
// like 01h, 01h would. Wallpaper numbers end at 0Ah.
INSTANTIATE_TEST_SUITE_P(
    Values, CurrentLines,
    ::testing::Values(
        Current{kNone, '8', {{0xF4, 0x80}}, "Current setting is 15 XGA"},
        Current{kNone, '8', {{0xF4, 0x01}}, "Current setting is 14.1 WXGA"},
        Current{kNone, '8', {{0xF4, 0x00}}, "Unknonw setting"},
        Current{kNone, '8', {{0xF4, 0x81}}, "Unknonw setting"},
        Current{kNone, '9', {{0x8F, 0x01}}, "Current keyboard region is UK"},
        Current{kNone, '9', {{0x8F, 0x02}}, "Current keyboard region is JP"},
        Current{kNone, '9', {{0x8F, 0x00}}, "Current keyboard region is US"},
        Current{kNone, '9', {{0x8F, 0x05}}, "Current keyboard region is US"},
        Current{kNone,
                'D',
                {{0x8F, 0x00}},
                "Current keyboard region is for 15 inches LCD with US or UK keyboard"},
        Current{kNone,
                'D',
                {{0x8F, 0x02}},
                "Current keyboard region is for 15 inches LCD with JP keyboard"},
        Current{kNone,
                'D',
                {{0x8F, 0x04}},
                "Current keyboard region is for 17 inches LCD with US or UK keyboard"},
        Current{kNone,
                'D',
                {{0x8F, 0x05}},
                "Current keyboard region is for 17 inches LCD with JP keyboard"},
        Current{kNone, 'B', {{0xF5, 0x01}}, "'Reset TV format under Playdeck' flag is set"},
        Current{kNone, 'B', {{0xF5, 0x00}}, "'Reset TV format under Playdeck' flag is clear"},
        Current{kNone, 'B', {{0xF5, 0x02}}, "'Reset TV format under Playdeck' flag is undefined"},
        Current{kNone, 'A', {{0xF6, 0x01}}, "Playdeck is enabled"},
        Current{kNone, 'A', {{0xF6, 0x00}}, "Playdeck is disabled"},
        Current{kNone, 'A', {{0xF6, 0x07}}, "Playdeck is undefined"},
        Current{kV2, 'A', {{0xF6, 0x00}, {0xF7, 0x00}}, "Current Playdeck Install is DVDK"},
        Current{kV2, 'A', {{0xF6, 0x00}, {0xF7, 0x01}}, "Current Playdeck Install is undefined"},
        Current{kV2, 'A', {{0xF6, 0x01}, {0xF7, 0x00}}, "Current Playdeck Install is PD1.x, DVDK"},
        Current{kV2, 'A', {{0xF6, 0x02}, {0xF7, 0x03}}, "Current Playdeck Install is PDD2.x, PD4W"},
        Current{kNone, 'H', {{0xF6, 0x00}, {0xF7, 0x00}}, "Current Playdeck Install is None"},
        Current{kNone, 'H', {{0xF6, 0x00}, {0xF7, 0x05}}, "Current Playdeck Install is undefined"},
        Current{kNone, 'H', {{0xF6, 0x01}, {0xF7, 0x00}}, "Current Playdeck Install is DVDK"},
        Current{
            kNone, 'H', {{0xF6, 0x01}, {0xF7, 0x01}}, "Current Playdeck Install is PD4W and DVDK"},
        Current{kNone, 'C', {{0xF4, 0x81}}, "The current setting is Morvath/Quellin 2.1"},
        Current{kNone, 'C', {{0xF4, 0x01}}, "The current setting is Morvath/Quellin 2.1"},
        Current{kNone, 'C', {{0xF4, 0x80}}, "The current setting is Morvath/Quellin 2.0"},
        Current{kNone, 'C', {{0xF4, 0x00}}, "The current setting is Morvath/Quellin 2.0"},
        Current{kNone, 'E', {{0xF8, 0x00}}, "System is Generic BTO/CTO"},
        Current{kNone, 'E', {{0xF8, 0x01}}, "System is Ostrel CTO"},
        Current{kNone, 'E', {{0xF8, 0x02}}, "System is QRV"},
        Current{kNone, 'E', {{0xF8, 0x03}}, "System is Dansett"},
        Current{kNone, 'E', {{0xF8, 0x04}}, "System is Youth Special Edition"},
        Current{kNone, 'E', {{0xF8, 0x05}}, "No definition for this system"},
        Current{kNone, 'G', {{0xF9, 0x00}}, "System is shipped with non-Vista OS"},
        Current{kNone, 'G', {{0xF9, 0x01}}, "System is shipped with Vista OS"},
        Current{kNone, 'G', {{0xF9, 0x02}}, "No definition for this system"},
        Current{kNone, 'I', {{0xFA, 0x00}}, "System Wall Paper is Default"},
        Current{kNone, 'I', {{0xFA, 0x01}}, "System Wall Paper is " + wallpaper(1)},
        Current{kNone, 'I', {{0xFA, 0x0A}}, "System Wall Paper is " + wallpaper(10)},
        Current{kNone, 'I', {{0xFA, 0x0B}}, "No definition for this system"}),
    [](const auto& info) {
        // The page key stands alone here because these cases make no choice; the bytes tell apart
        // the cases of one page.
        const Current& c = info.param;
        return case_of(c.signature, std::string(1, c.key), c.bytes);
    });

// A case describes the page from row 4 down to the line on which it waits for the choice.
struct Layout {
    const char* what;
    std::string_view signature;
    char key;
    Bytes bytes;
    std::vector<std::string> rows;  // from the current-value line on
    // It can be one more than the length of that line: a prompt may end in a blank that the row
    // text doesn't include. "Set Playdeck Mode:[0/1]" has 23 characters and the cursor stands on
    // 24.
    int cursor_col;                 // on the last row listed
};

class PageLayouts : public ::testing::TestWithParam<Layout> {};

// No choice is made, so the run ends while the page waits, with the cursor where the typed key
// would be echoed.
TEST_P(PageLayouts, ShowTheirChoiceLinesExactly) {
    const Layout& c = GetParam();
    DovelRig r;
    r.signature(c.signature);
    put(r, c.bytes);
    EXPECT_EQ(r.dovel({}, std::string(1, c.key)).status, kNoMoreKeys);
    auto expected = c.rows;
    // The extra blank row makes the test fail if the page prints anything below its last expected
    // line.
    expected.push_back("");
    EXPECT_EQ(r.rows(4, static_cast<int>(expected.size())), expected) << c.what;
    // The rows start at row 4, so a page of four lines, such as the panel type, has its cursor on
    // row 7.
    EXPECT_EQ(r.screen().cursor_row(), 4 + static_cast<int>(c.rows.size()) - 1) << c.what;
    EXPECT_EQ(r.screen().cursor_col(), c.cursor_col) << c.what;
}

// The page has 15 rows: four before the designs, ten designs and the prompt. They are built from
// the same table the program's settings provide, so a renamed design needs no change here.
const std::vector<std::string> kWallpaperRows = [] {
    std::vector<std::string> rows = {"System Wall Paper is Default", "",
                                     "    Selection:", "          [0] Set Wall Paper to Default"};
    // The string holds the key for each design. Design 10 takes its last character, so its line
    // reads [A] and each design can be chosen with one key.
    for (size_t d = 1; d <= 10; ++d)
        rows.push_back(std::string("          [") + "123456789A"[d - 1] + "] Set Wall Paper to " +
                       wallpaper(d));
    rows.push_back("Set System Wall Paper:[0-A]");
    return rows;
}();

// Page A is the one whose lines vary. With the v2 signature it offers PDD2.x whatever F4h holds.
// With the other install signature F4h decides: 00h offers PD1.x, 01h offers PDD2.x, and any other
// value prints no choice lines, so the cursor waits on an empty row. The PD1.x form also has no
// blank row before its prompt. Pages D and B finish their text with a line break and therefore
// wait at column 0.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageLayouts,
    ::testing::Values(
        Layout{"panel type",
               kNone,
               '8',
               {{0xF4, 0x01}},
               {"Current setting is 14.1 WXGA", "", "Set 14.1 WXGA/15 XGA:[0/1]",
                "(0:14.1 WXGA, 1:15 XGA) ?"},
               25},
        Layout{"keyboard region",
               kNone,
               '9',
               {{0x8F, 0x00}},
               {"Current keyboard region is US", "", "Set keyboard region:[0/1/2]",
                "(0:US, 1:UK, 2:JP) ?"},
               20},
        Layout{"keyboard region for SKUs",
               kNone,
               'D',
               {{0x8F, 0x06}},
               {"Current keyboard region is for 17 inches LCD with JP keyboard", "",
                "   Selections:", "         [0] For 15 inches LCD with US or UK keyboard",
                "         [1] For 15 inches LCD with JP keyboard",
                "         [2] For 17 inches LCD with US or UK keyboard",
                "         [3] For 17 inches LCD with JP keyboard",
                "Set keyboard region for SKUs:[0/1/2/3]", ""},
               0},
        Layout{"reset TV format",
               kNone,
               'B',
               {{0xF5, 0x01}},
               {"'Reset TV format under Playdeck' flag is set", "", "Set the flag:[0/1]",
                "(0 : The TV format will be kept as current setting in next booting",
                "(1 : The TV format will be set as default in next booting", ""},
               0},
        Layout{"playdeck on/off",
               kNone,
               'A',
               {{0xF6, 0x01}},
               {"Playdeck is enabled", "", "Set Playdeck:[0/1]", "(0:Disabled, 1:Enabled) ?"},
               25},
        Layout{
            "install form, v2 only, whatever the platform byte",
            kV2,
            'A',
            {{0xF4, 0x80}, {0xF6, 0x00}, {0xF7, 0x00}},
            {"Current Playdeck Install is DVDK", "", "   Selections:", "         [0] Install DVDK",
             "         [1] Install PDD2.x, PD4W", "", "Set Playdeck Mode:[0/1]"},
            24},
        Layout{
            "install form, platform byte 00h",
            kInstall,
            'A',
            {{0xF4, 0x00}, {0xF6, 0x00}, {0xF7, 0x00}},
            {"Current Playdeck Install is DVDK", "", "   Selections:", "         [0] Install DVDK",
             "         [1] Install PD1.x", "Set Playdeck Mode:[0/1]"},
            24},
        Layout{
            "install form, platform byte 01h",
            kInstall,
            'A',
            {{0xF4, 0x01}, {0xF6, 0x00}, {0xF7, 0x00}},
            {"Current Playdeck Install is DVDK", "", "   Selections:", "         [0] Install DVDK",
             "         [1] Install PDD2.x, PD4W", "", "Set Playdeck Mode:[0/1]"},
            24},
        Layout{"install form, any other platform byte: no choice lines",
               kInstall,
               'A',
               {{0xF4, 0x80}, {0xF6, 0x00}, {0xF7, 0x00}},
               {"Current Playdeck Install is DVDK", "", ""},
               0},
        Layout{
            "playdeck 3.0",
            kNone,
            'H',
            {{0xF6, 0x00}, {0xF7, 0x00}},
            {"Current Playdeck Install is None", "", "   Selections:", "         [0] Install DVDK",
             "         [1] Install DVDK and PD4W", "", "Set Playdeck Mode:[0/1]"},
            24},
        Layout{"project code",
               kNone,
               'C',
               {{0xF4, 0x00}},
               {"The current setting is Morvath/Quellin 2.0", "",
                "    Selection:", "          [0] Set project code to Morvath 2.0",
                "          [1] Set project code to Quellin 2.0",
                "          [2] Set project code to Morvath 2.1",
                "          [3] Set project code to Quellin 2.1", "",
                "Set Morvath/Quellin 2.x project code:[0/1/2/3]"},
               47},
        Layout{"system channel",
               kNone,
               'E',
               {{0xF8, 0x00}},
               {"System is Generic BTO/CTO", "",
                "    Selection:", "          [0] Set System to Generic BTO/CTO",
                "          [1] Set System to Ostrel CTO", "          [2] Set System to QRV",
                "          [3] Set System to Dansett",
                "          [4] Set System to Youth Special Edition",
                "Set System BTO/CTO configuration:[0/1/2/3/4]"},
               45},
        Layout{"OS SKU",
               kNone,
               'G',
               {{0xF9, 0x00}},
               {"System is shipped with non-Vista OS", "",
                "    Selection:", "          [0] Set System to ship with non-Vista OS",
                "          [1] Set System to ship with Vista OS",
                "Set System OS SKU configuration:[0/1]"},
               38},
        Layout{"wallpaper", kNone, 'I', {{0xFA, 0x00}}, kWallpaperRows, 28}),
    [](const auto& info) { return rig::case_name(info.param.what); });

struct Pick {
    std::string_view signature;
    // The test reads the choice as the third character, so the form must stay one page key, one
    // blank and one choice key.
    const char* keys;  // the page key and the choice
    Bytes before;
    // These are just the bytes that must change; whatever isn't listed is expected to keep its
    // value, including bytes listed under "before".
    Bytes after;
    std::string confirmation;
};

class Choices : public ::testing::TestWithParam<Pick> {};

// Each case runs twice: once stopping at the confirmation to check the screen and that nothing is
// stored yet, once to the end to check the store.
TEST_P(Choices, ConfirmWaitThenStoreTheirBytes) {
    const Pick& c = GetParam();
    {
        // The block gives the first run a rig of its own, which is gone before the second run
        // starts from the same bytes again.
        DovelRig r;
        r.signature(c.signature);
        put(r, c.before);
        const auto before = r.machine().area();
        // The keys end with the choice, so the program is left waiting at its confirmation.
        EXPECT_EQ(r.dovel({}, c.keys).status, kNoMoreKeys);
        // Pages differ in length, so the confirmation is searched for on the whole screen. With -1
        // as the start value, a text that isn't found fails the assertion below.
        int at = -1;
        for (int row = 0; row < pc::Screen::kRows; ++row)
            if (r.row(row) == c.confirmation) at = row;
        // The echo is looked up two rows above the confirmation, so anything less than 2 would
        // lead to a row outside the screen. The assertion ends the test before that.
        ASSERT_GE(at, 2) << c.keys;
        EXPECT_EQ(r.row(at + 1), "Press any to exit.");
        EXPECT_TRUE(r.row(at - 2).ends_with(std::string(1, c.keys[2]))) << "the key is echoed";
        EXPECT_EQ(r.machine().area(), before) << "stored only after the key";
    }
    DovelRig r;
    r.signature(c.signature);
    put(r, c.before);
    // The comparison covers the whole area. For "A 1" without flags, F7h starts as 05h and must
    // still be 05h, since the on/off form writes F6h alone.
    auto expected = r.machine().area();
    for (auto [offset, value] : c.after) expected[offset] = value;
    // The x answers "Press any to exit." and so triggers the store; ESC then leaves the menu.
    EXPECT_EQ(r.dovel({}, std::string(c.keys) + " x Esc").status, 0);
    EXPECT_EQ(r.machine().area(), expected) << c.keys;
    // One request per choice, also where the choice changes both F6h and F7h.
    EXPECT_EQ(r.requests("5F04").size(), 1u);
}

// F4h is shared: page 8 writes 01h or 80h to it, page C writes all four combinations of bit 7 for
// Quellin and bit 0 for 2.1, and the install form reads it. For 2.1 Quellin that gives 81h. With
// F4h at 00h, "A 1" stores F6h and leaves F7h alone, while 01h sets both. "A 0" works for 80h too,
// although no choice lines are shown there. On page D the choices 0 to 3 store 00h, 02h, 04h and
// 06h, twice the number of the key.
INSTANTIATE_TEST_SUITE_P(
    Pages, Choices,
    ::testing::Values(
        Pick{kNone, "8 0", {{0xF4, 0x80}}, {{0xF4, 0x01}}, "Set to 14.1 WXGA"},
        Pick{kNone, "8 1", {{0xF4, 0x01}}, {{0xF4, 0x80}}, "Set to 15 XGA"},
        Pick{kNone, "9 0", {{0x8F, 0x02}}, {{0x8F, 0x00}}, "Set keyboard region to US"},
        Pick{kNone, "9 1", {{0x8F, 0x02}}, {{0x8F, 0x01}}, "Set keyboard region to UK"},
        Pick{kNone, "9 2", {{0x8F, 0x00}}, {{0x8F, 0x02}}, "Set keyboard region to JP"},
        Pick{kNone,
             "D 0",
             {{0x8F, 0x06}},
             {{0x8F, 0x00}},
             "Set keyboard region for 15 inches LCD with US or UK keyboard"},
        Pick{kNone,
             "D 1",
             {{0x8F, 0x00}},
             {{0x8F, 0x02}},
             "Set keyboard region for 15 inches LCD with JP keyboard"},
        Pick{kNone,
             "D 2",
             {{0x8F, 0x00}},
             {{0x8F, 0x04}},
             "Set keyboard region for 17 inches LCD with US or UK keyboard"},
        Pick{kNone,
             "D 3",
             {{0x8F, 0x00}},
             {{0x8F, 0x06}},
             "Set keyboard region for 17 inches LCD with JP keyboard"},
        Pick{kNone,
             "B 0",
             {{0xF5, 0x01}},
             {{0xF5, 0x00}},
             " Clear the 'Reset TV format under Playdeck' flag"},
        Pick{kNone,
             "B 1",
             {{0xF5, 0x00}},
             {{0xF5, 0x01}},
             "Set the 'Reset TV format under Playdeck' flag"},
        Pick{kNone, "A 1", {{0xF6, 0x00}, {0xF7, 0x05}}, {{0xF6, 0x01}}, "Set Playdeck to enabled"},
        Pick{
            kNone, "A 0", {{0xF6, 0x01}, {0xF7, 0x05}}, {{0xF6, 0x00}}, "Set Playdeck to disabled"},
        Pick{kV2,
             "A 1",
             {{0xF4, 0x80}, {0xF6, 0x00}, {0xF7, 0x00}},
             {{0xF6, 0x01}, {0xF7, 0x01}},
             "Set Playdeck to install PDD2.x, PD4W"},
        Pick{kV2,
             "A 0",
             {{0xF6, 0x01}, {0xF7, 0x01}},
             {{0xF6, 0x00}, {0xF7, 0x00}},
             "Set Playdeck to install DVDK"},
        Pick{kInstall,
             "A 1",
             {{0xF4, 0x00}, {0xF6, 0x00}, {0xF7, 0x00}},
             {{0xF6, 0x01}},
             "Set Playdeck to install PD1.x, DVDK"},
        Pick{kInstall,
             "A 1",
             {{0xF4, 0x01}, {0xF6, 0x00}, {0xF7, 0x00}},
             {{0xF6, 0x01}, {0xF7, 0x01}},
             "Set Playdeck to install PDD2.x, PD4W"},
        Pick{kInstall,
             "A 0",
             {{0xF4, 0x80}, {0xF6, 0x01}, {0xF7, 0x01}},
             {{0xF6, 0x00}, {0xF7, 0x00}},
             "Set Playdeck to install DVDK"},
        Pick{kNone,
             "H 1",
             {{0xF6, 0x00}, {0xF7, 0x00}},
             {{0xF6, 0x01}, {0xF7, 0x01}},
             "Set Playdeck to install DVDK and PD4W"},
        Pick{kNone,
             "H 0",
             {{0xF6, 0x01}, {0xF7, 0x01}},
             {{0xF6, 0x00}, {0xF7, 0x00}},
             "Set Playdeck to install DVDK"},
        Pick{kNone, "C 0", {{0xF4, 0x81}}, {{0xF4, 0x00}}, "Set project code to Morvath 2.0"},
        Pick{kNone, "C 1", {{0xF4, 0x00}}, {{0xF4, 0x80}}, "Set project code to Quellin 2.0"},
        Pick{kNone, "C 2", {{0xF4, 0x00}}, {{0xF4, 0x01}}, "Set project code to Morvath 2.1"},
        Pick{kNone, "C 3", {{0xF4, 0x00}}, {{0xF4, 0x81}}, "Set project code to Quellin 2.1"},
        Pick{kNone, "E 0", {{0xF8, 0x04}}, {{0xF8, 0x00}}, "Set System to Generic BTO/CTO"},
        Pick{kNone, "E 1", {{0xF8, 0x00}}, {{0xF8, 0x01}}, "Set System to Ostrel CTO"},
        Pick{kNone, "E 2", {{0xF8, 0x00}}, {{0xF8, 0x02}}, "Set System to QRV"},
        Pick{kNone, "E 3", {{0xF8, 0x00}}, {{0xF8, 0x03}}, "Set System to Dansett"},
        Pick{kNone, "E 4", {{0xF8, 0x00}}, {{0xF8, 0x04}}, "Set System to Youth Special Edition"},
        Pick{kNone, "G 0", {{0xF9, 0x01}}, {{0xF9, 0x00}}, "Set System to ship with non-Vista OS"},
        Pick{kNone, "G 1", {{0xF9, 0x00}}, {{0xF9, 0x01}}, "Set System to ship with Vista OS"},
        Pick{kNone, "I 0", {{0xFA, 0x05}}, {{0xFA, 0x00}}, "Set Wall Paper to Default"},
        Pick{kNone, "I 5", {{0xFA, 0x00}}, {{0xFA, 0x05}}, "Set Wall Paper to " + wallpaper(5)},
        Pick{kNone, "I A", {{0xFA, 0x00}}, {{0xFA, 0x0A}}, "Set Wall Paper to " + wallpaper(10)},
        Pick{kNone, "I a", {{0xFA, 0x00}}, {{0xFA, 0x0A}}, "Set Wall Paper to " + wallpaper(10)}),
    [](const auto& info) {
        // The name is taken from the bytes before the choice, as the keys already tell what is
        // chosen.
        const Pick& c = info.param;
        return case_of(c.signature, c.keys, c.before);
    });

// A refused key gets no message and no confirmation: the page is left at once, so the single key
// after the page key is enough to reach the menu again.
TEST(OptionPages, AKeyThePageDoesNotOfferReturnsToTheMenuUnchanged) {
    struct Case {
        std::string_view signature;
        const char* keys;
        // The list stays empty where the refusal doesn't depend on a stored byte; the area then
        // starts as the rig provides it.
        Bytes bytes;
    } cases[] = {
        {kNone, "8 5", {}},
        {kNone, "9 3", {}},
        {kNone, "D 4", {}},
        {kNone, "B 2", {}},
        {kNone, "A 2", {}},
        {kInstall, "A 1", {{0xF4, 0x80}}},  // no second choice on this platform byte
        {kNone, "I B", {}},
        {kNone, "I Esc", {}},
        {kNone, "C Right", {}},
        {kNone, "E Enter", {}},
    };
    for (const Case& c : cases) {
        DovelRig r;
        r.signature(c.signature);
        put(r, c.bytes);
        const auto before = r.machine().area();
        // Had ESC on a page ended the program, the status would be 0; kNoMoreKeys shows that it
        // just went back to the menu. For "C Right" it also matters that the cursor key is used up
        // whole, as its second code would open page M.
        EXPECT_EQ(r.dovel({}, c.keys).status, kNoMoreKeys) << c.keys;
        EXPECT_EQ(r.row(0),
                  "*************************  OSTREL CONFIDENTIAL **************************")
            << c.keys;
        EXPECT_EQ(r.machine().area(), before) << c.keys;
        // An unchanged area alone would not reveal a store of the same bytes, so the requests are
        // checked as well.
        EXPECT_TRUE(r.requests("5F04").empty()) << c.keys;
    }
}

TEST(OptionPages, ANextVisitShowsTheChoiceJustMade) {
    DovelRig r;
    // The two values go to F6h and F7h, so the page would first show PD4W and DVDK.
    r.poke(0xF6, {0x01, 0x01});
    // Choice 0 stores 00h in both bytes after the x, and the second H opens the page again within
    // the same run. Page H reads that pair as None, so an image left behind by the store would
    // still show the old line.
    EXPECT_EQ(r.dovel({}, "H 0 x H").status, kNoMoreKeys);
    EXPECT_EQ(r.row(4), "Current Playdeck Install is None");
}

}  // namespace
}  // namespace dovel_test
