#include "vnotebook/trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "pc/memory.h"
#include "tests/vnotebook/board_rig.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware.h"

namespace {

using board_test::Board;

TEST(Trace, LinesAndRunsAreWrittenExactly) {
    std::ostringstream out;
    {
        vnotebook::Trace t(out);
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
    EXPECT_EQ(vnotebook::int15_event(in, out, vnotebook::kWideDi | vnotebook::kWideSi),
              "int 15 AX=5F04 BX=1000 CX=00FF DX=2000 ESI=12340020 EDI=00000010 DS=0040 ES=3000"
              " -> CF=0 AX=0004 BX=1000 CX=00FF DX=2000 ESI=12340020 EDI=00000010 DS=0040 "
              "ES=3000");
    out.carry = true;
    EXPECT_EQ(vnotebook::int15_event(in, out, vnotebook::kWideNone),
              "int 15 AX=5F04 BX=1000 CX=00FF DX=2000 SI=0020 DI=0010 DS=0040 ES=3000"
              " -> CF=1 AX=0004 BX=1000 CX=00FF DX=2000 SI=0020 DI=0010 DS=0040 ES=3000");
}

TEST(Trace, BoardTracesPortsInterruptFlagAndRequestsOnTheVirtualClock) {
    Board b;
    pc::Memory memory;
    b.board->set_interrupt_flag(false);
    b.out(0x64, 0xAD);
    b.in(0x66);
    b.in(0x66);
    pc::Regs r;
    r.a.set_x(0x0001);  // no firmware module serves function 00h
    b.board->int15(r, memory);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.h(), 0x86);
    b.board->set_interrupt_flag(true);
    EXPECT_EQ(b.trace_lines(),
              "0 cli\n"
              "0 out 0064 ad\n"
              "1 in 0066 00 (x2)\n"
              "3 int 15 AX=0001 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000"
              " -> CF=1 AX=8601 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000\n" +
                  std::to_string(3 + vnotebook::Board::kInt15Us) + " sti\n");
    EXPECT_TRUE(b.board->interrupt_flag());
}

TEST(FaultPlan, FailsEveryTimeOrTheFirstNTimesOfARun) {
    auto machine = vnotebook::Machine::in_memory();
    machine->set("fail.5F01", "05/2");
    machine->set("fail.E81A", "0x86");
    vnotebook::FaultPlan plan(*machine);
    EXPECT_EQ(plan.take("5F01"), 0x05);
    EXPECT_EQ(plan.take("5F04"), std::nullopt);
    EXPECT_EQ(plan.take("5F01"), 0x05);
    EXPECT_EQ(plan.take("5F01"), std::nullopt);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plan.take("E81A"), 0x86);
    // The count is per run: a new plan starts again.
    EXPECT_EQ(vnotebook::FaultPlan(*machine).take("5F01"), 0x05);
}

TEST(FaultPlan, InjectedFailureSetsCarryAndAhOnly) {
    auto machine = vnotebook::Machine::in_memory();
    machine->set("fail.9611", "03/1");
    vnotebook::FaultPlan plan(*machine);
    pc::Memory memory;
    vnotebook::ServiceContext ctx{*machine, memory, plan};
    pc::Regs r;
    r.a.set_x(0x9611);
    r.b.set_x(0x1234);
    EXPECT_TRUE(ctx.inject_failure("9611", r));
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.x(), 0x0311);
    EXPECT_EQ(r.b.x(), 0x1234);
    pc::Regs again;
    EXPECT_FALSE(ctx.inject_failure("9611", again));
    EXPECT_FALSE(again.carry);
}

}  // namespace
