#include "pc/trace.h"

#include <gtest/gtest.h>

namespace {

TEST(Trace, LinesAndRunsAreWrittenExactly) {
    pc::StringOut out;
    {
        pc::Trace t(out);
        t.port_out(0, 0x66, 0x4E, false);
        t.port_in(1, 0x62, 0x41, false);
        t.event(2, "cli");
        for (uint64_t time = 3; time < 6; ++time) t.port_out(time, 0xED, 0x00, false);
        t.port_out(6, 0xED, 0x01, false);  // another value: another event
        t.port_in(7, 0x66, 0x00, false);
        t.port_in(8, 0x66, 0x00, false);
        t.port_out(9, 0xCF8, 0x8000002C, true);
        t.port_in(10, 0xCFC, 0x2A008086, true);
        t.event(11, "sti");
        t.event(12, "sti");
    }  // the last run is written when the trace ends
    EXPECT_EQ(out.str(),
              "0 out 0066 4e\n"
              "1 in 0062 41\n"
              "2 cli\n"
              "3 out 00ed 00 (x3)\n"
              "6 out 00ed 01\n"
              "7 in 0066 00 (x2)\n"
              "9 out 0cf8 8000002c\n"
              "10 in 0cfc 2a008086\n"
              "11 sti (x2)\n");
}

// A dry run shows what would have reached the machine: a held access is marked and never
// merges with the same access actually made.
TEST(Trace, HeldAccessesAreMarkedNotSent) {
    pc::StringOut out;
    {
        pc::Trace t(out);
        t.port_out(0, 0x66, 0x4D, false, false);
        t.port_out(1, 0x62, 0x10, false, false);
        t.port_out(2, 0x62, 0x10, false);
        t.port_in(3, 0x62, 0xFF, false, false);
        t.port_in(4, 0x62, 0xFF, false, false);
        t.port_out(5, 0xCF8, 0x80000000, true, false);
    }
    EXPECT_EQ(out.str(),
              "0 out 0066 4d not sent\n"
              "1 out 0062 10 not sent\n"
              "2 out 0062 10\n"
              "3 in 0062 ff not sent (x2)\n"
              "5 out 0cf8 80000000 not sent\n");
}

// A busy wait on real hardware traces each poll; the clock is read once per line, so the
// times are the clock's readings in order and a run of polls costs one reading.
TEST(Trace, AClockIsReadOnlyForTheAccessThatBeginsALine) {
    pc::StringOut out;
    uint64_t readings = 0;
    const pc::Trace::Clock clock = [&readings] { return readings++; };
    {
        pc::Trace t(out);
        t.port_out(clock, 0x66, 0x4E, false);
        for (int i = 0; i < 1000; ++i) t.port_in(clock, 0x66, 0x01, false);
        t.port_in(clock, 0x66, 0x01, false, false);  // held: a line of its own
        t.port_in(clock, 0xCFC, 0x2A008086, true);
        t.port_out(clock, 0xCF8, 0x8000002C, true);
        t.port_out(clock, 0xCF8, 0x8000002C, true);
    }
    EXPECT_EQ(out.str(),
              "0 out 0066 4e\n"
              "1 in 0066 01 (x1000)\n"
              "2 in 0066 01 not sent\n"
              "3 in 0cfc 2a008086\n"
              "4 out 0cf8 8000002c (x2)\n");
    EXPECT_EQ(readings, 5u);
}

TEST(Trace, Int15LineShowsRegistersBeforeAndAfterWide32BitWhereDeclared) {
    pc::Regs in;
    in.a.set_x(0x5F04);
    in.b.set_x(0x1000);
    in.c.set_x(0x00FF);
    in.d.set_x(0x2000);
    in.di.e = 0x00000010;
    in.si.e = 0x12340020;
    in.ds = 0x0040;
    in.es = 0x3000;
    pc::Regs out = in;
    out.a.set_h(0x00);
    EXPECT_EQ(pc::int15_event(in, out, pc::kWideDi | pc::kWideSi),
              "int 15 AX=5F04 BX=1000 CX=00FF DX=2000 ESI=12340020 EDI=00000010 DS=0040 ES=3000"
              " -> CF=0 AX=0004 BX=1000 CX=00FF DX=2000 ESI=12340020 EDI=00000010 DS=0040 "
              "ES=3000");
    out.carry = true;
    EXPECT_EQ(pc::int15_event(in, out, pc::kWideNone),
              "int 15 AX=5F04 BX=1000 CX=00FF DX=2000 SI=0020 DI=0010 DS=0040 ES=3000"
              " -> CF=1 AX=0004 BX=1000 CX=00FF DX=2000 SI=0020 DI=0010 DS=0040 ES=3000");
}

}  // namespace
