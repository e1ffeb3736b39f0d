#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "pc/ports.h"
#include "tests/support/case_name.h"
#include "tests/vnotebook/board_rig.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware.h"
#include "vnotebook/firmware_dispatch.h"
#include "vnotebook/model_data_services.h"

namespace {

using board_test::Board;

// What a program sees after a board was driven one way: port readings and the clock.
using Readings = std::vector<uint64_t>;
using Drive = std::function<Readings(vnotebook::Board&, bool batched)>;

// Drives fresh boards untraced and traced, each once with a batched call and once with the
// accesses it stands for made one by one: the readings, clock and trace must be the same.
// Returns the readings.
Readings expect_batch_is_its_accesses(const std::string& name, const Drive& drive) {
    Readings seen[2];
    for (bool traced : {false, true}) {
        SCOPED_TRACE(name + (traced ? ", traced" : ""));
        std::string trace[2];
        for (bool batched : {false, true}) {
            auto machine = vnotebook::Machine::in_memory();
            pc::StringOut text;
            pc::Trace t(text);
            vnotebook::Board board(*machine, traced ? &t : nullptr);
            seen[batched] = drive(board, batched);
            t.flush();
            trace[batched] = text.str();
        }
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(trace[1], trace[0]);
    }
    return seen[1];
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

// A delay loop's writes passed as one: the same clock, trace and device state as the writes
// made one by one, whether a device claims the port or not and whether the run is traced.
TEST(Trace, RepeatedWriteIsThatManyWrites) {
    struct Case {
        const char* name;
        uint16_t port;
        uint8_t value;
        uint32_t count;
    } cases[] = {
        {"delay port", pc::ports::kDelay, 0x00, 100},
        {"controller data after a read command", pc::ports::kEcData, 0x10, 3},
        {"none at all", pc::ports::kDelay, 0x00, 0},
    };
    // Drives one board the same way but for how the repeated write is made; returns what the
    // program would see afterwards, with the clock.
    auto drive = [](vnotebook::Board& board, const Case& c, bool repeated) {
        board.out8(pc::ports::kEcCommand, 0x4E);
        if (repeated)
            board.out8_repeated(c.port, c.value, c.count);
        else
            for (uint32_t i = 0; i < c.count; ++i) board.out8(c.port, c.value);
        std::vector<uint64_t> seen;
        for (int poll = 0; poll < 4; ++poll) seen.push_back(board.in8(pc::ports::kEcCommand));
        seen.push_back(board.in8(pc::ports::kEcData));
        seen.push_back(board.now());
        return seen;
    };
    for (const Case& c : cases) {
        const Readings seen = expect_batch_is_its_accesses(
            c.name,
            [&](vnotebook::Board& board, bool repeated) { return drive(board, c, repeated); });
        EXPECT_EQ(seen.back(), 1 + c.count + 5) << c.name;
    }
}

// A busy wait on the timer's count passed as one: the same clock, trace and timer state as the
// reads made one by one, traced or not, on the timer's ports and on a port no device claims.
TEST(Trace, CountWaitIsThoseReads) {
    struct Case {
        const char* name;
        uint16_t reload;  // channel 2, mode 3; 0: left unprogrammed
        bool odd_read;    // one byte of the count read before the wait
        uint16_t port;
        uint16_t at_most;
        uint32_t times;
    } cases[] = {
        {"a pause of 100 ticks at about 1 kHz", 0x04A9, false, pc::ports::kTimerChannel2, 7, 100},
        {"a fast count", 0x0010, false, pc::ports::kTimerChannel2, 3, 25},
        {"pairs begun on a high byte", 0x04A9, true, pc::ports::kTimerChannel2, 0x0100, 9},
        {"the system control port", 0x04A9, false, pc::ports::kSystemControl, 0x0121, 40},
        {"a slow count under a two-byte bound", 0xFFFF, false, pc::ports::kTimerChannel2, 0x01FF,
         5},
        {"an odd reload", 0x0FFF, false, pc::ports::kTimerChannel2, 0x0080, 30},
        {"a bound over every count", 0x0100, false, pc::ports::kTimerChannel2, 0x01FF, 20},
        {"a bound whose high byte is FFh", 0x9000, false, pc::ports::kTimerChannel2, 0xFF00, 12},
        {"a port no device claims", 0, false, pc::ports::kDelay, 0xFFFF, 6},
        {"none at all", 0x04A9, false, pc::ports::kTimerChannel2, 7, 0},
    };
    auto drive = [](vnotebook::Board& board, const Case& c, bool at_once) {
        board.out8(pc::ports::kSystemControl, 0x01);
        if (c.reload) {
            board.out8(pc::ports::kTimerControl, 0xB6);
            board.out8(pc::ports::kTimerChannel2, static_cast<uint8_t>(c.reload));
            board.out8(pc::ports::kTimerChannel2, static_cast<uint8_t>(c.reload >> 8));
        }
        if (c.odd_read) board.in8(pc::ports::kTimerChannel2);
        if (at_once) {
            board.await_count(c.port, c.at_most, c.times);
        } else {
            for (uint32_t seen = 0; seen != c.times;) {
                const uint8_t low = board.in8(c.port);
                const uint8_t high = board.in8(c.port);
                if ((uint16_t{high} << 8 | low) <= c.at_most) ++seen;
            }
        }
        std::vector<uint64_t> seen;
        for (int read = 0; read < 3; ++read) seen.push_back(board.in8(pc::ports::kTimerChannel2));
        seen.push_back(board.in8(pc::ports::kSystemControl));
        seen.push_back(board.now());
        return seen;
    };
    for (const Case& c : cases)
        expect_batch_is_its_accesses(c.name, [&](vnotebook::Board& board, bool at_once) {
            return drive(board, c, at_once);
        });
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

// Runs one request through the firmware with this run's fault plan.
pc::Regs request(vnotebook::Machine& machine, vnotebook::FaultPlan& plan, uint16_t ax,
                 uint16_t bx) {
    pc::Memory memory;
    vnotebook::ServiceContext ctx{machine, memory};
    pc::Regs r;
    r.a.set_x(ax);
    r.b.set_x(bx);
    EXPECT_NE(vnotebook::dispatch_int15(ctx, plan, r), nullptr);
    return r;
}

TEST(FaultPlan, InjectedFailureSetsCarryAndAhOnly) {
    auto machine = vnotebook::Machine::in_memory();
    machine->set("fail.9611", "03/1");
    vnotebook::FaultPlan plan(*machine);
    const pc::Regs r = request(*machine, plan, 0x9611, 0x1234);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.x(), 0x0311);
    EXPECT_EQ(r.b.x(), 0x1234);
    // Used up: the service itself answers, refusing the selector.
    EXPECT_EQ(request(*machine, plan, 0x9611, 0x1234).a.h(), vnotebook::kModelBadSelector);
}

// The dispatcher names a request by its function and, where the function has several
// requests, by the selector in the register and the digits its fault property uses.
struct SelectorCase {
    const char* key;
    uint16_t ax, bx;    // a request the key fails
    uint16_t other_bx;  // a sibling request it leaves alone
};

class PlannedSelector : public testing::TestWithParam<SelectorCase> {};

TEST_P(PlannedSelector, FailsThatRequestAndNotItsSibling) {
    const SelectorCase& c = GetParam();
    auto machine = vnotebook::Machine::in_memory();
    machine->set(c.key, "A5");
    vnotebook::FaultPlan plan(*machine);
    const pc::Regs hit = request(*machine, plan, c.ax, c.bx);
    EXPECT_TRUE(hit.carry);
    EXPECT_EQ(hit.a.h(), 0xA5);
    EXPECT_NE(request(*machine, plan, c.ax, c.other_bx).a.h(), 0xA5);
}

INSTANTIATE_TEST_SUITE_P(Requests, PlannedSelector,
                         testing::Values(SelectorCase{"fail.9610.0098", 0x9610, 0x0098, 0x0198},
                                         SelectorCase{"fail.E845.1", 0xE845, 0x4201, 0x0100},
                                         SelectorCase{"fail.E853.1", 0xE853, 0x0001, 0x0101},
                                         SelectorCase{"fail.EA39.0", 0xEA39, 0x0100, 0x0001}),
                         [](const auto& info) { return rig::case_name(info.param.key); });

}  // namespace
