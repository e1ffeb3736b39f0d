/*
 * Checks the text form of a screen frame: one header line with screen number, event, cursor
 * position and shape, then 25 rows with their trailing blanks cut off. The tests fill a pc::Screen
 * cell by cell, pass it to format_frame and compare the result as exact text, either whole, by
 * header alone or by rows alone.
 */
#include "vnotebook/transcript.h"

#include <gtest/gtest.h>

#include <string>

namespace vnotebook {
namespace {

void write(pc::Screen& s, int row, int col, std::string_view text) {
    for (char c : text) s.put(row, col++, {static_cast<uint8_t>(c), 0x1F});
}

std::string rows_of(std::string_view frame) {
    // With no newline in the frame, find gives npos, and npos + 1 wraps to 0, so the whole frame
    // comes back.
    return std::string(frame.substr(frame.find('\n') + 1));
}

TEST(Transcript, FrameIsHeaderThenTwentyFiveTrimmedRows) {
    pc::Screen s;
    write(s, 0, 0, "MENU   ");
    write(s, 2, 4, "1. Serial");
    s.put(24, 79, {'X', 0x07});
    s.set_cursor(3, 17);
    s.set_cursor_shape(pc::CursorShape::block);

    std::string expected = "--- screen 7 wait cursor 3,17 block\nMENU\n\n    1. Serial\n";
    for (int r = 3; r < 24; ++r) expected += "\n";
    // Only trailing blanks are trimmed: the X in the last column keeps the 79 spaces before it.
    expected += std::string(79, ' ') + "X\n";
    EXPECT_EQ(format_frame(s, 7, FrameEvent::wait), expected);
}

TEST(Transcript, HeaderNamesEventAndCursorShape) {
    pc::Screen s;
    s.set_cursor(24, 79);
    const struct {
        pc::CursorShape shape;
        FrameEvent event;
        std::string header;
    } cases[] = {
        {pc::CursorShape::hidden, FrameEvent::exit, "--- screen 1 exit cursor 24,79 hidden\n"},
        {pc::CursorShape::underline, FrameEvent::wait,
         "--- screen 1 wait cursor 24,79 underline\n"},
        {pc::CursorShape::block, FrameEvent::exit, "--- screen 1 exit cursor 24,79 block\n"},
    };
    for (const auto& c : cases) {
        s.set_cursor_shape(c.shape);
        std::string frame = format_frame(s, 1, c.event);
        // The cut keeps the newline, so anything extra at the end of the header fails too.
        EXPECT_EQ(frame.substr(0, frame.find('\n') + 1), c.header);
    }
}

TEST(Transcript, CellsAreCodePage437AsUtf8AndNulIsBlank) {
    pc::Screen s;
    // The NUL at column 3 stands between glyphs, so it has to show as a space.
    const uint8_t cells[] = {0xC9, 0xCD, 0xBB, 0x00, 'a', 0x01, 0x7F, 0xFF, 0x00, 0x00, ' '};
    for (int c = 0; c < int(sizeof cells); ++c) s.put(0, c, {cells[c], 0x07});
    // Trailing NULs and blanks go; the NBSP of FFh is a glyph, not a blank.
    std::string first_row = rows_of(format_frame(s, 1, FrameEvent::exit));
    first_row = first_row.substr(0, first_row.find('\n'));
    EXPECT_EQ(first_row, "╔═╗ a☺⌂\u00A0");
}

TEST(Transcript, BlankScreenIsTwentyFiveEmptyRows) {
    pc::Screen s;
    EXPECT_EQ(rows_of(format_frame(s, 2, FrameEvent::exit)), std::string(25, '\n'));
}

}  // namespace
}  // namespace vnotebook
