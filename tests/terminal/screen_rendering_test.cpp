#include <curses.h>
#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "terminal/screen_painter.h"
#include "terminal/screen_text.h"
#include "terminal/text_on_terminal.h"

namespace {

using terminal::CellStyle;
using terminal::style_for;

TEST(CellStyles, AttributesOnTerminalsWithAndWithoutColour) {
    struct Row {
        uint8_t attr;
        bool blink_enabled;
        int colours;
        CellStyle style;
    };
    const Row rows[] = {
        {0x07, true, 8, {COLOR_WHITE, COLOR_BLACK}},
        {0x1F, true, 8, {COLOR_WHITE, COLOR_BLUE, true}},  // bright as bold
        {0x1F, true, 256, {COLOR_WHITE + 8, COLOR_BLUE}},
        {0x4E, true, 16, {COLOR_YELLOW + 8, COLOR_RED}},
        {0x31, true, 8, {COLOR_BLUE, COLOR_CYAN}},
        {0x62, true, 8, {COLOR_GREEN, COLOR_YELLOW}},  // brown is the dark yellow
        {0x50, true, 8, {COLOR_BLACK, COLOR_MAGENTA}},
        {0x87, true, 256, {COLOR_WHITE, COLOR_BLACK, false, true}},  // bit 7 blinks
        {0x87, false, 256, {COLOR_WHITE, COLOR_BLACK + 8}},          // or brightens the background
        {0x70, true, 0, {-1, -1, false, false, true}},               // no colour: reverse video
        {0x0F, true, 0, {-1, -1, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.attr) << " " << r.colours);
        EXPECT_EQ(style_for(r.attr, r.blink_enabled, r.colours), r.style);
    }
}

TEST(ScreenText, RowsTrimmedAndTrailingRowsDropped) {
    pc::Screen s;
    s.put(0, 0, pc::Cell{'A', 7});
    s.put(0, 1, pc::Cell{0x00, 7});
    s.put(0, 2, pc::Cell{0xC4, 7});
    s.put(0, 3, pc::Cell{0x00, 7});  // trailing NUL is a blank too
    s.put(2, 78, pc::Cell{'z', 7});
    EXPECT_EQ(terminal::screen_text(s, true), "A ─\n\n" + std::string(78, ' ') + "z\n");
    EXPECT_EQ(terminal::screen_text(s, false).substr(0, 4), "A -\n");
    EXPECT_EQ(terminal::screen_text(pc::Screen{}, true), "");
}

// The terminal rings the bell on its own (the host's bell): left in the text it would ring twice.
TEST(StreamedText, BellIsLeftOut) {
    for (bool utf8 : {true, false}) {
        EXPECT_EQ(pc::cp437::stream_text("Done\a!\n\a", utf8), "Done!\n") << utf8;
    }
}

}  // namespace
