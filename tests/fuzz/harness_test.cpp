// The fuzz harness keeps one address space for all the runs of a process: a run must find it
// exactly as a run of a process of its own would, or a fault found after a sequence of inputs
// would not reproduce from the one input that showed it.
#include "fuzz/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Reports a hash of the whole address space and where its first block lands, then leaves its
// mark: in low memory, in a block it never frees, in the heap's limit.
int snoop(pc::Pc& pc, int, char**) {
    pc::Memory& m = pc.memory();
    uint32_t hash = 2166136261u;
    for (uint32_t at = 0; at < pc::kMemorySize; ++at) hash = (hash ^ m.read8(at)) * 16777619u;
    const pc::FarPtr block = m.alloc(0x20);
    pc.printf("%08X %04X\n", hash, block.seg);
    m.write8(0x500, 0xAA);
    m.write32(block.linear() + 0x1C, 0xDEADBEEF);
    m.write8(0x9FFFF, 0x55);
    m.limit_heap(0x20000);
    return 0;
}

// Puts bytes into the ROM where the firmware's own layout leaves zeros and ones.
void scribble_rom(pc::Memory& memory) {
    std::array<uint8_t, 0x100> bytes;
    bytes.fill(0xC3);
    memory.load_rom(0xF0000, bytes);
    memory.load_rom(0xFFF00, bytes);
}

TEST(Harness, ARunFindsNothingOfTheRunsBeforeIt) {
    const fuzz::Outcome alone = fuzz::run(*fuzz::machine(), snoop, "snoop", {});
    ASSERT_EQ(alone.status, 0);
    ASSERT_NE(alone.console.find(" 1000"), std::string::npos) << alone.console;  // heap base

    auto machine = fuzz::machine();
    const fuzz::RunPlan messy{.prepare_memory = scribble_rom};
    for (int run = 0; run < 2; ++run) {
        const fuzz::Outcome o = fuzz::run(*machine, snoop, "snoop", messy);
        EXPECT_NE(o.console, alone.console);  // the scribbles themselves are seen
    }
    EXPECT_EQ(fuzz::run(*fuzz::machine(), snoop, "snoop", {}).console, alone.console);
}

// Reports the IDs of PCI function 00:00.0, which the board takes from the machine's properties.
int host_bridge(pc::Pc& pc, int, char**) {
    pc.outl(0xCF8, 0x80000000);
    pc.printf("%08X\n", pc.inl(0xCFC));
    return 0;
}

// The harness hands the board the profile's properties while a machine keeps them: a machine
// changed since it was made must show its change, and the machines made after it none of it.
TEST(Harness, ABoardSeesTheMachinesOwnPropertiesAndNoOtherMachines) {
    using Change = void (*)(vnotebook::Machine&);
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"set", [](vnotebook::Machine& m) { m.set("pci.00:00.0", "1234:5678"); }},
        {"set_all",
         [](vnotebook::Machine& m) {
             m.set_all({{"pci.00:00.0", "1234:5678"}});
         }},
    };
    const std::string profile = fuzz::run(*fuzz::machine(), host_bridge, "bridge", {}).console;
    ASSERT_NE(profile, "56781234\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = fuzz::machine();
        c.change(*changed);
        EXPECT_EQ(fuzz::run(*changed, host_bridge, "bridge", {}).console, "56781234\n");
        EXPECT_EQ(fuzz::run(*fuzz::machine(), host_bridge, "bridge", {}).console, profile);
    }
}

}  // namespace
