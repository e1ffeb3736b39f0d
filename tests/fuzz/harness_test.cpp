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

}  // namespace
