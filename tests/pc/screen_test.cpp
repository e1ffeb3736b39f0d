/*
 * Checks the text screen: how teletype bytes change cells and cursor, when the rows scroll, and
 * when the version counter moves. Single bytes are driven from a table, each on a new Screen.
 * Scrolls are made visible by giving every row its own letter, and a bulk write is compared cell
 * by cell with the same bytes written singly. The tests share no Screen, so their order does not
 * matter.
 */
#include "pc/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace {

using pc::Cell;
using pc::CursorShape;
using pc::Screen;

struct TeletypeCase {
    const char* what;
    int row, col;  // cursor before
    uint8_t byte;
    int to_row, to_col;  // cursor after
    bool bell;
    bool fills;  // the byte lands in the cell it was written at
};

// No case starts on the last row: a scroll would move the written cell away from the position
// where the test looks for it.
const TeletypeCase kTeletype[] = {
    {"bell does not move", 3, 5, 0x07, 3, 5, true, false},
    {"backspace one left", 3, 5, 0x08, 3, 4, false, false},
    {"backspace stops at column 0", 3, 0, 0x08, 3, 0, false, false},
    {"line feed keeps the column", 3, 5, 0x0A, 4, 5, false, false},
    {"carriage return to column 0", 3, 5, 0x0D, 3, 0, false, false},
    {"tab is a cell for the BIOS", 3, 5, 0x09, 3, 6, false, true},
    {"NUL is a cell", 3, 5, 0x00, 3, 6, false, true},
    {"FFh is a cell", 3, 5, 0xFF, 3, 6, false, true},
    {"other control bytes are cells", 3, 5, 0x1B, 3, 6, false, true},
    {"printable advances", 3, 5, 'A', 3, 6, false, true},
    {"wrap after column 79", 3, 79, 'A', 4, 0, false, true},
};

TEST(Teletype, ControlCharactersAndCells) {
    for (const TeletypeCase& c : kTeletype) {
        SCOPED_TRACE(c.what);
        Screen s;
        s.set_cursor(c.row, c.col);
        EXPECT_EQ(s.teletype(c.byte), c.bell);
        EXPECT_EQ(s.cursor_row(), c.to_row);
        EXPECT_EQ(s.cursor_col(), c.to_col);
        // Looked up at the old cursor position, since the write may have moved the cursor. A byte
        // that is not stored must leave the blank of a new Screen there.
        EXPECT_EQ(s.cell(c.row, c.col).ch, c.fills ? c.byte : ' ');
    }
}

TEST(Teletype, KeepsTheAttributeOfTheCell) {
    Screen s;
    // teletype is given no attribute, so 1Eh can only survive if it is taken from the cell.
    s.put(0, 0, Cell{'.', 0x1E});
    s.teletype('x');
    EXPECT_EQ(s.cell(0, 0), (Cell{'x', 0x1E}));
}

// Rows marked with their own letter, so a scroll shows where each went.
Screen lettered() {
    Screen s;
    for (int r = 0; r < Screen::kRows; ++r)
        for (int c = 0; c < Screen::kCols; ++c) s.put(r, c, Cell{uint8_t('A' + r), 0x1F});
    return s;
}

// Rows run from A to Y, so after one scroll B is on top, Y is on row 23 and row 24 is blank. The
// blank row has attribute 07h, not the 1Fh of the rows that moved.
void expect_scrolled_once(const Screen& s) {
    EXPECT_EQ(pctest::cells(s, 0, 0, 3), "BBB");
    EXPECT_EQ(pctest::cells(s, 23, 77, 3), "YYY");
    EXPECT_EQ(s.cell(23, 0).attr, 0x1F);
    for (int c = 0; c < Screen::kCols; ++c) ASSERT_EQ(s.cell(24, c), (Cell{' ', 0x07}));
}

TEST(Teletype, LineFeedOnTheLastRowScrolls) {
    Screen s = lettered();
    s.set_cursor(24, 3);
    s.teletype('\n');
    expect_scrolled_once(s);
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(s.cursor_col(), 3);
}

TEST(Teletype, WritingTheLastCellScrolls) {
    Screen s = lettered();
    s.set_cursor(24, 79);
    s.teletype('z');
    // The 'z' went up with its row.
    EXPECT_EQ(s.cell(23, 79).ch, 'z');
    // Puts the row's own letter back, because expect_scrolled_once wants YYY in columns 77 to 79.
    s.put(23, 79, Cell{'Y', 0x1F});
    expect_scrolled_once(s);
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(s.cursor_col(), 0);
}

// A run of cell bytes lands as the same bytes written one at a time would: within a row, over
// the wrap, over the last cell and on past a scroll.
TEST(Teletype, ARunOfCellsIsTheSameAsItsBytesOneByOne) {
    struct Case {
        const char* what;
        int row, col;
        size_t length;
    } cases[] = {
        {"nothing", 3, 5, 0},
        {"within a row", 3, 5, 10},
        {"to the end of the row", 3, 70, 10},
        {"over the wrap", 3, 70, 95},
        {"over the last cell", 24, 75, 5},
        {"past two scrolls", 23, 40, 200},
    };
    // From row 23, column 40, 200 cells fill the 40 left there and two whole rows: each time the
    // last cell is filled the screen scrolls, and the cursor ends at row 24, column 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        // Every second byte is NUL, so a run that stopped at a terminator would fail. Bell,
        // backspace, line feed and carriage return stay out, as teletype acts on those instead of
        // storing them.
        for (size_t i = 0; i < c.length; ++i)
            text += static_cast<char>(i % 2 ? 0x00 : 'a' + i % 26);
        // Lettered rows rather than blank ones, so that a wrong scroll or a changed attribute
        // shows up in cells the run never wrote.
        Screen one_by_one = lettered(), run = lettered();
        one_by_one.set_cursor(c.row, c.col);
        run.set_cursor(c.row, c.col);
        for (char ch : text) one_by_one.teletype(static_cast<uint8_t>(ch));
        run.teletype_cells(text);
        for (int r = 0; r < Screen::kRows; ++r)
            for (int col = 0; col < Screen::kCols; ++col)
                ASSERT_EQ(run.cell(r, col), one_by_one.cell(r, col)) << r << "," << col;
        EXPECT_EQ(run.cursor_row(), one_by_one.cursor_row());
        EXPECT_EQ(run.cursor_col(), one_by_one.cursor_col());
    }
}

TEST(ScreenState, TextModeClearsEverything) {
    // Everything is first moved off its default, otherwise the checks below would pass even if the
    // mode set did nothing.
    Screen s = lettered();
    s.set_cursor(7, 9);
    s.set_cursor_shape(CursorShape::hidden);
    s.set_blink(false);
    s.set_text_mode();
    EXPECT_EQ(s.cell(12, 40), (Cell{' ', 0x07}));
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
    EXPECT_EQ(s.cursor_shape(), CursorShape::underline);
    EXPECT_TRUE(s.blink());
}

TEST(ScreenState, CursorIsClampedAndOffScreenPutsAreDropped) {
    Screen s;
    s.set_cursor(30, -2);
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(s.cursor_col(), 0);
    // Taken after set_cursor, which may move the version itself. Row 25 and column 80 are the
    // first positions outside the screen.
    const uint64_t v = s.version();
    s.put(25, 0, Cell{'x', 7});
    s.put(0, 80, Cell{'x', 7});
    EXPECT_EQ(s.version(), v);
}

TEST(ScreenState, VersionMovesOnEveryChangeOnly) {
    Screen s;
    // Only a difference counts, not its size, so a change may move the version by more than one.
    auto bumps = [&s](auto change) {
        const uint64_t before = s.version();
        change();
        return s.version() != before;
    };
    // The steps build on each other: the 'a' leaves column 0, which gives the carriage return
    // something to change.
    EXPECT_TRUE(bumps([&] { s.teletype('a'); }));
    EXPECT_TRUE(bumps([&] { s.teletype('\r'); }));
    EXPECT_TRUE(bumps([&] { s.put(1, 1, Cell{'b', 7}); }));
    EXPECT_TRUE(bumps([&] { s.set_cursor(2, 2); }));
    EXPECT_TRUE(bumps([&] { s.set_cursor_shape(CursorShape::block); }));
    EXPECT_TRUE(bumps([&] { s.set_blink(false); }));
    EXPECT_TRUE(bumps([&] { s.fill(0x1F); }));
    // These repeat the state left above: the cell is rewritten with its own content, the cursor is
    // already at 2, 2 and the shape is already block.
    EXPECT_FALSE(bumps([&] { s.put(1, 1, s.cell(1, 1)); }));
    EXPECT_FALSE(bumps([&] { s.set_cursor(2, 2); }));
    EXPECT_FALSE(bumps([&] { s.set_cursor_shape(CursorShape::block); }));
}

}  // namespace
