/*
 * Checks how text printed through the console calls ends up as screen cells, cursor moves and host
 * notifications. Each fixture test starts from a new machine joined to fake hardware and a fake
 * host, prints or moves the cursor, then compares two records: the cells and cursor of the screen,
 * and the raw bytes the host collected. Screen state carries over between calls within a test, so
 * the order of printing and positioning matters. The last test covers how a program's end is
 * reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace {

using pc::Cell;
using pc::Regs;

class Console : public ::testing::Test {
  protected:
    const pc::Screen& screen() { return pc.screen(); }
    std::string row(int r, int n = 20) { return pctest::cells(screen(), r, 0, n); }
    int col() { return screen().cursor_col(); }

    // Members are built in declaration order, and pc takes references to hw and host while it is
    // constructed, so both must stay above it.
    pctest::FakeHardware hw;
    pctest::FakeHost host;
    pc::Pc pc{hw, host};
};

// gotoxy counts from one, so (5, 3) is row 2, column 4. The first line feed also returns to column
// 0, which puts "cd" at the start of row 3, yet the host receives the bytes with no carriage
// return added.
TEST_F(Console, LineFeedBecomesCarriageReturnAndLineFeedOnScreenOnly) {
    pc.gotoxy(5, 3);
    pc.print("ab\ncd\n");
    EXPECT_EQ(pctest::cells(screen(), 2, 4, 2), "ab");
    EXPECT_EQ(row(3, 2), "cd");
    EXPECT_EQ(screen().cursor_row(), 4);
    EXPECT_EQ(col(), 0);
    EXPECT_EQ(host.console, "ab\ncd\n");
}

// Text is put on the screen in runs between the bytes the teletype acts on: a control byte
// anywhere in a long text, next to bytes just above the controls and above 7Fh, acts as it
// does printed alone.
TEST(ConsoleRuns, ControlBytesActWhereverTheyFallInALongText) {
    // The space after \xFF ends the hex escape; without it the following "cdef" would be read as
    // more hex digits.
    const std::string plain = "AB\x0E\x1F\x80\xFF cdefghijklmnopq";
    for (const char control : {'\a', '\b', '\t', '\n', '\r'}) {
        // The bound is inclusive so that the control byte is also tried after the last character.
        for (size_t at = 0; at <= plain.size(); ++at) {
            SCOPED_TRACE(testing::Message() << int(control) << " at " << at);
            std::string text = plain;
            text.insert(at, 1, control);
            pctest::FakeHardware hw;
            pctest::FakeHost host, host_alone;
            // Each machine has its own host, so host.console holds only what the whole print sent.
            pc::Pc whole{hw, host}, alone{hw, host_alone};
            // Column 69 leaves 11 cells on the row, so the 22 plain characters also cross a line
            // wrap.
            whole.gotoxy(70, 2);
            alone.gotoxy(70, 2);
            whole.print(text);
            for (const char c : text) alone.print(std::string(1, c));
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(pctest::cells(whole.screen(), r, 0, 80),
                          pctest::cells(alone.screen(), r, 0, 80));
            EXPECT_EQ(whole.screen().cursor_row(), alone.screen().cursor_row());
            EXPECT_EQ(whole.screen().cursor_col(), alone.screen().cursor_col());
            EXPECT_EQ(host.console, text);
        }
    }
}

TEST_F(Console, TabsExpandToTheNextMultipleOfEight) {
    struct Row {
        int from;
        int to;
    };
    // A tab on a stop moves a full eight columns, 8 to 16. From 75 the next stop is 80, past the
    // last column, so the cursor lands in column 0 of the next row.
    for (const Row r : {Row{0, 8}, Row{1, 8}, Row{7, 8}, Row{8, 16}, Row{75, 0}}) {
        SCOPED_TRACE(r.from);
        pc.screen().set_cursor(0, r.from);
        // The mark makes the blank written by the tab visible; on an empty cell a mere cursor move
        // would pass too.
        pc.screen().put(0, r.from, Cell{'#', 7});
        pc.print("\t");
        EXPECT_EQ(col(), r.to);
        EXPECT_EQ(screen().cell(0, r.from).ch, ' ');  // the tab writes blanks
    }
    EXPECT_EQ(screen().cursor_row(), 1);  // the last one wrapped
}

// After 'x' the cursor is in column 1; the bare line feed keeps that column on row 1, and the tab
// then goes to column 8.
TEST_F(Console, PutCharIsRawDosOutput) {
    pc.put_char('x');
    pc.put_char('\n');  // no carriage return added
    pc.put_char('\t');
    EXPECT_EQ(screen().cursor_row(), 1);
    EXPECT_EQ(col(), 8);
    EXPECT_EQ(host.console, "x\n\t");

    // DOS function 02h takes its character in DL, writes it at the same cursor and leaves it in
    // AL.
    Regs r;
    r.a.set_h(0x02);
    r.d.set_l('y');
    pc.int86(0x21, r);
    EXPECT_EQ(screen().cell(1, 8).ch, 'y');
    EXPECT_EQ(r.a.l(), 'y');
}

TEST_F(Console, ABlankWrittenOverACellReadsBackAsBlank) {
    pc.gotoxy(1, 1);
    pc.print("Q");
    pc.gotoxy(1, 1);
    pc.put_char(' ');
    // Writing the blank advanced the cursor, and function 08h reads the cell under it, so it has
    // to go back first.
    pc.gotoxy(1, 1);
    Regs r;
    r.a.set_h(0x08);
    pc.int86(0x10, r);
    EXPECT_EQ(r.a.l(), 0x20);
}

TEST_F(Console, EveryByteIsACellAndBellRings) {
    pc.printf("%c%c%c\a", 0x00, 0xFF, 0x0B);
    EXPECT_EQ(screen().cell(0, 0).ch, 0x00);
    EXPECT_EQ(screen().cell(0, 1).ch, 0xFF);
    EXPECT_EQ(screen().cell(0, 2).ch, 0x0B);
    EXPECT_EQ(col(), 3);
    EXPECT_EQ(host.bells, 1);
    // The explicit length is needed because the text begins with a NUL. The bell byte reaches the
    // console text as well as ringing.
    EXPECT_EQ(host.console, std::string("\0\xFF\x0B\a", 4));
}

// However long the formatted text, all of it is written, a NUL from "%c" at its end too.
TEST_F(Console, PrintfWritesTextsOfEveryLengthWhole) {
    // With the trailing NUL these make 255, 256, 257 and 1001 bytes, so lengths on both sides of
    // 256 are tried.
    for (size_t length : {254u, 255u, 256u, 1000u}) {
        host.console.clear();
        const std::string text(length, 'x');
        pc.printf("%s%c", text.c_str(), 0);
        EXPECT_EQ(host.console, text + std::string(1, '\0')) << length;
    }
}

TEST_F(Console, PrintfFormatsAndControlCharactersInValuesMoveTheCursor) {
    // The backspace steps back onto 'a' and the next 'b' replaces it, leaving "[b]" in three
    // cells.
    pc.printf("[%s]%02X", "a\bb", 0x0A);
    EXPECT_EQ(row(0, 6), "[b]0A ");
    pc.gotoxy(1, 2);
    pc.printf("%c%c", 'x', '\n');  // a line feed in a value moves down a row, not right
    EXPECT_EQ(screen().cursor_row(), 2);
    EXPECT_EQ(col(), 0);
}

TEST_F(Console, TextColourAndBackgroundMakeTheAttributeOfAClearedScreen) {
    struct Row {
        int fg, bg;
        uint8_t attr;
    };
    // Foreground keeps its low four bits plus 128 for blink, and background its low three: 14 +
    // 128 with 4 gives 8Eh + 40h = CEh, background 9 becomes 1, and foreground 23 becomes 7.
    const Row rows[] = {
        {7, 0, 0x07}, {15, 1, 0x1F}, {14 + 128, 4, 0xCE}, {0, 9, 0x10}, {7 + 16, 0, 0x07},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.attr);
        pc.textcolor(r.fg);
        pc.textbackground(r.bg);
        EXPECT_EQ(pc.text_attr(), r.attr);
        // Moves the cursor off the corner so that the homing done by clrscr can be seen.
        pc.screen().set_cursor(9, 9);
        pc.clrscr();
        EXPECT_EQ(screen().cell(0, 0), (Cell{' ', r.attr}));
        EXPECT_EQ(screen().cell(24, 79), (Cell{' ', r.attr}));
        EXPECT_EQ(pc.wherex(), 1);
        EXPECT_EQ(pc.wherey(), 1);
    }
}

TEST_F(Console, PrintedTextTakesTheAttributeOfTheClearedScreen) {
    pc.textbackground(1);
    pc.textcolor(14);
    pc.clrscr();
    pc.print("hi");
    EXPECT_EQ(screen().cell(0, 1), (Cell{'i', 0x1E}));
}

TEST_F(Console, GotoxyCountsFromOneAndIgnoresPlacesOffTheScreen) {
    pc.gotoxy(80, 25);
    EXPECT_EQ(screen().cursor_row(), 24);
    EXPECT_EQ(col(), 79);
    // Each pair is one step outside a single edge; the whole move is dropped rather than clamped,
    // so the cursor stays at (80, 25).
    for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
        pc.gotoxy(x, y);
        EXPECT_EQ(pc.wherex(), 80);
        EXPECT_EQ(pc.wherey(), 25);
    }
    pc.clrscr();
    EXPECT_EQ(host.screen_entries, 1);
}

int returns_seven(pc::Pc&, int, char**) {
    return 7;
}
// No return follows because pc.exit does not come back; its status must still become the result of
// run_program.
int exits_deep(pc::Pc& pc, int, char**) {
    pc.print("bye");
    pc.exit(3);
}

TEST_F(Console, RunProgramTellsTheHostOnceHowTheProgramEnded) {
    EXPECT_EQ(pc::run_program(pc, returns_seven, 0, nullptr), 7);
    EXPECT_EQ(pc::run_program(pc, exits_deep, 0, nullptr), 3);
    EXPECT_EQ(host.exits, (std::vector<int>{7, 3}));
}

}  // namespace
