#include "hardware/bios_call.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/hardware/fake_bus.h"

namespace {

using hardware::BiosCall;
using hardware::BiosCallEnd;
using hwtest::FakeBus;

constexpr uint32_t kHandler = 0xF1000;  // F000:1000

// Memory whose interrupt table sends INT 15h to a hand-assembled routine in the ROM.
pc::Memory with_handler(const std::vector<uint8_t>& code) {
    pc::Memory m;
    const uint8_t vector[] = {0x00, 0x10, 0x00, 0xF0};
    m.load_rom(0x15 * 4, vector);
    m.load_rom(kHandler, code);
    return m;
}

// in al,60h / out 61h,al / mov dx,0CFCh / in eax,dx / out dx,eax / in ax,dx /
// mov es:[di],al / stc / mov ah,12h / retf 2 (a BIOS returns its flags this way)
const std::vector<uint8_t> kPortsAndBuffer = {0xE4, 0x60, 0xE6, 0x61, 0xBA, 0xFC, 0x0C,
                                              0x66, 0xED, 0x66, 0xEF, 0xED, 0x26, 0x88,
                                              0x05, 0xF9, 0xB4, 0x12, 0xCA, 0x02, 0x00};

TEST(BiosCall, TheHandlerReachesThePortsAtEveryWidthAndTheProgramsMemory) {
    pc::Memory memory = with_handler(kPortsAndBuffer);
    FakeBus bus;
    bus.values = {{0x60, 0x5A}, {0xCFC, 0x12345678}};
    pc::Regs r;
    r.a.set_x(0x5F01);
    r.b.e = 0xCAFEF00D;
    r.es = 0x2000;
    r.di.e = 0x0010;
    const BiosCallEnd end = BiosCall(bus).call(0x15, r, memory);

    EXPECT_EQ(end.how, BiosCallEnd::How::returned);
    EXPECT_EQ(bus.log, (std::vector<std::string>{"in8 0060", "out8 0061 5a", "in32 0cfc",
                                                 "out32 0cfc 12345678", "in16 0cfc"}));
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.e, 0x12341278u);
    EXPECT_EQ(r.b.e, 0xCAFEF00Du);  // untouched registers come back as they went
    EXPECT_EQ(r.d.x(), 0x0CFC);
    EXPECT_EQ(r.es, 0x2000);
    EXPECT_EQ(memory.read8(0x20010), 0x78);
    EXPECT_EQ(end.instructions, 11u);  // INT and the ten of the routine; the HLT never runs
}

TEST(BiosCall, AClearCarryComesBackClearWhateverTheCallerHeld) {
    pc::Memory memory = with_handler({0xF8, 0xCA, 0x02, 0x00});  // clc / retf 2
    FakeBus bus;
    pc::Regs r;
    r.carry = true;
    BiosCall(bus).call(0x15, r, memory);
    EXPECT_FALSE(r.carry);
}

TEST(BiosCall, ARunawayHandlerIsStoppedAtTheCapAndAnsweredUnsupported) {
    // wait: in al,64h / test al,1 / jnz wait: a handler waiting for a bit that never clears
    pc::Memory memory = with_handler({0xE4, 0x64, 0xA8, 0x01, 0x75, 0xFA});
    FakeBus bus;
    pc::Regs r;
    r.a.set_x(0xE800);
    r.b.set_x(0x1234);
    const BiosCallEnd end = BiosCall(bus, 10000).call(0x15, r, memory);
    EXPECT_EQ(end.how, BiosCallEnd::How::runaway);
    EXPECT_GE(end.instructions, 10000u);
    EXPECT_LT(end.instructions, 10010u);
    EXPECT_EQ(bus.log.size(), end.instructions / 3);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.x(), 0x8600);
    EXPECT_EQ(r.b.x(), 0x1234);
}

struct SmiCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t value;
};

class SmiCommand : public testing::TestWithParam<SmiCase> {};

// System-management code would take this process for the caller: B2h is never written, at
// any width that reaches it.
TEST_P(SmiCommand, IsHeldAndTheCallEndsUnsupported) {
    pc::Memory memory = with_handler(GetParam().code);
    FakeBus bus;
    pc::Regs r;
    r.a.set_x(0x5F04);
    const BiosCallEnd end = BiosCall(bus).call(0x15, r, memory);
    EXPECT_EQ(end.how, BiosCallEnd::How::smi_held);
    EXPECT_EQ(end.smi_value, GetParam().value);
    EXPECT_TRUE(bus.log.empty()) << bus.log.front();
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.a.h(), 0x86);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, SmiCommand,
    testing::Values(
        // mov al,55h / out 0B2h,al / clc / retf 2
        SmiCase{"byte", {0xB0, 0x55, 0xE6, 0xB2, 0xF8, 0xCA, 0x02, 0x00}, 0x55},
        // mov dx,0B1h / mov ax,1234h / out dx,ax: the high byte lands on B2h
        SmiCase{
            "word_from_b1", {0xBA, 0xB1, 0x00, 0xB8, 0x34, 0x12, 0xEF, 0xCA, 0x02, 0x00}, 0x12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
