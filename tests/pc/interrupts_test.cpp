/*
 * Exercises the BIOS and DOS services through register sets, as a program issuing software
 * interrupts would. A helper loads the registers, runs the interrupt and hands back what the
 * handler left, so results and the carry flag are read from the returned copy. Effects are then
 * checked on the screen and in the records of the fake hardware and host. The machine keeps its
 * cursor, cells and modes between calls, so a call that places the cursor must come before one
 * that reads or writes there.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

using pc::Cell;
using pc::CursorShape;
using pc::Regs;

class Interrupts : public ::testing::Test {
  protected:
    // AX carries the function number in AH and its argument in AL. Every call starts from new
    // registers, so nothing passes from one call to the next except through the machine; a test
    // that needs ES or DI builds its own Regs.
    Regs call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Regs r;
        r.a.set_x(ax);
        r.b.set_x(bx);
        r.c.set_x(cx);
        r.d.set_x(dx);
        pc.int86(vector, r);
        return r;
    }
    const pc::Screen& screen() { return pc.screen(); }

    pctest::FakeHardware hw;
    pctest::FakeHost host;
    pc::Pc pc{hw, host};
};

TEST_F(Interrupts, TheFirmwareLaysOutTheRomOnceAtStart) {
    EXPECT_EQ(hw.attached, 1);
    EXPECT_EQ(pc.memory().read8(0xFFFC0), 'R');
}

// The cursor is hidden first so that the underline found afterwards proves the mode set restores
// the shape. Repeating the mode set and then moving the cursor must not notify the host again.
TEST_F(Interrupts, ModeThreeClearsHomesAndEntersScreenModeOnce) {
    pc.print("old text");
    call(0x10, 0x0100, 0, 0x2000);
    EXPECT_EQ(host.screen_entries, 0);  // streaming text and a hidden cursor are not a screen
    EXPECT_FALSE(call(0x10, 0x0003).carry);
    EXPECT_EQ(pctest::cells(screen(), 0, 0, 8), std::string(8, ' '));
    EXPECT_EQ(screen().cursor_row(), 0);
    EXPECT_EQ(screen().cursor_col(), 0);
    EXPECT_EQ(screen().cursor_shape(), CursorShape::underline);
    call(0x10, 0x0003);
    call(0x10, 0x0200, 0, 0, 0x0102);
    EXPECT_EQ(host.screen_entries, 1);
}

TEST_F(Interrupts, OtherVideoModesAreRefused) {
    EXPECT_TRUE(call(0x10, 0x0013).carry);
    EXPECT_EQ(host.screen_entries, 0);
}

TEST_F(Interrupts, SetCursorEntersScreenModeAndGetCursorReadsItBack) {
    call(0x10, 0x0200, 0, 0, 0x1842);  // row 24, column 66
    EXPECT_EQ(host.screen_entries, 1);
    const Regs r = call(0x10, 0x0300);
    EXPECT_EQ(r.d.h(), 24);
    EXPECT_EQ(r.d.l(), 0x42);
    // A cursor whose shape was never set reports the underline scan lines, 0Dh to 0Eh.
    EXPECT_EQ(r.c.x(), 0x0D0E);
}

TEST_F(Interrupts, CursorShapeFromScanLines) {
    struct Row {
        uint16_t cx;
        CursorShape shape;
        uint16_t reported;
    };
    const Row rows[] = {
        {0x2000, CursorShape::hidden, 0x2000},    {0x2607, CursorShape::hidden, 0x2000},
        {0x0D0E, CursorShape::underline, 0x0D0E}, {0x0607, CursorShape::underline, 0x0D0E},
        {0x0C0E, CursorShape::underline, 0x0D0E}, {0x0B0E, CursorShape::block, 0x000E},
        {0x000E, CursorShape::block, 0x000E},     {0x0007, CursorShape::block, 0x000E},
        {0x0E02, CursorShape::block, 0x000E},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cx);
        call(0x10, 0x0100, 0, row.cx);
        EXPECT_EQ(screen().cursor_shape(), row.shape);
        EXPECT_EQ(call(0x10, 0x0300).c.x(), row.reported);
    }
}

TEST_F(Interrupts, ReadCellGivesCharacterAndAttributeUnderTheCursor) {
    // Written straight into the cell, without moving the cursor; DX 040Ah then puts the cursor on
    // row 4, column 10.
    pc.screen().put(4, 10, Cell{0xB3, 0x4F});
    call(0x10, 0x0200, 0, 0, 0x040A);
    const Regs r = call(0x10, 0x0800);
    EXPECT_EQ(r.a.l(), 0xB3);
    EXPECT_EQ(r.a.h(), 0x4F);
}

TEST_F(Interrupts, RepeatedWritesRunAlongTheRowsAndLeaveTheCursor) {
    pc.screen().put(1, 0, Cell{' ', 0x1E});
    call(0x10, 0x0200, 0, 0, 0x004E);  // row 0, column 78
    // The three cells are columns 78 and 79 of row 0 and column 0 of row 1; the cursor stays on
    // the first.
    call(0x10, 0x092A, 0x0070, 3);     // '*' in black on grey, three times
    EXPECT_EQ(screen().cell(0, 78), (Cell{'*', 0x70}));
    EXPECT_EQ(screen().cell(1, 0), (Cell{'*', 0x70}));
    EXPECT_EQ(screen().cell(1, 1).ch, ' ');
    EXPECT_EQ(screen().cursor_col(), 78);

    pc.screen().put(1, 1, Cell{' ', 0x1E});
    call(0x10, 0x0200, 0, 0, 0x0101);
    // Function 0Ah ignores the 70h in BL, so the cell keeps its attribute 1Eh.
    call(0x10, 0x0A2D, 0x0070, 1);  // character only
    EXPECT_EQ(screen().cell(1, 1), (Cell{'-', 0x1E}));

    call(0x10, 0x0200, 0, 0, 0x184F);  // the last cell: the rest falls off the screen
    // Finding '!' still in the corner shows that the excess count does not scroll the screen.
    call(0x10, 0x0921, 0x0007, 5);
    EXPECT_EQ(screen().cell(24, 79).ch, '!');
}

TEST_F(Interrupts, TeletypeFunctionWritesAndRings) {
    call(0x10, 0x0E41);
    // 07h rings without taking a cell, so the cursor stays in column 1 after the 'A'.
    call(0x10, 0x0E07);
    EXPECT_EQ(screen().cell(0, 0).ch, 'A');
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(host.console, "");  // the BIOS does not go through the console
}

// Subfunction 03h takes the setting from BL; another subfunction of 10h is refused with carry.
TEST_F(Interrupts, BlinkToggle) {
    call(0x10, 0x1003, 0x0000);
    EXPECT_FALSE(screen().blink());
    call(0x10, 0x1003, 0x0001);
    EXPECT_TRUE(screen().blink());
    EXPECT_TRUE(call(0x10, 0x1000).carry);
}

TEST_F(Interrupts, UnknownFunctionsAndVectorsSetCarry) {
    EXPECT_TRUE(call(0x10, 0x4F00).carry);
    EXPECT_TRUE(call(0x16, 0x0500).carry);
    EXPECT_TRUE(call(0x21, 0x3D00).carry);
    EXPECT_TRUE(call(0x13, 0x0000).carry);
    EXPECT_FALSE(call(0x10, 0x0300).carry);
}

// The fake firmware copies the byte at ES:DI into BL. DI is set to 4 without adding the buffer's
// own offset, so the test relies on alloc returning a block at offset 0 of its segment.
TEST_F(Interrupts, SystemServicesGoToTheFirmwareWithMemory) {
    const pc::FarPtr buf = pc.memory().alloc(16);
    pc.memory().write8(buf.linear() + 4, 0x99);
    Regs r;
    r.a.set_x(0x5F01);
    r.es = buf.seg;
    r.di.set_x(4);
    pc.int86(0x15, r);
    ASSERT_EQ(hw.int15_calls.size(), 1u);
    EXPECT_EQ(hw.int15_calls[0].a.x(), 0x5F01);
    EXPECT_EQ(r.b.l(), 0x99);
}

TEST_F(Interrupts, InterruptFlagReachesTheHardware) {
    EXPECT_TRUE(pc.interrupts_enabled());
    pc.cli();
    EXPECT_FALSE(pc.interrupts_enabled());
    pc.sti();
    EXPECT_TRUE(pc.interrupts_enabled());
    // The exact list also shows that construction reports no flag change, although interrupts
    // start enabled.
    EXPECT_EQ(hw.interrupt_flags, (std::vector<bool>{false, true}));
}

}  // namespace
