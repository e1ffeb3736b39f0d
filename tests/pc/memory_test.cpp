#include "pc/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

using pc::FarPtr;
using pc::Memory;

TEST(Memory, WordsAreLittleEndian) {
    Memory m;
    m.write32(0x1000, 0x11223344);
    EXPECT_EQ(m.read8(0x1000), 0x44);
    EXPECT_EQ(m.read8(0x1003), 0x11);
    EXPECT_EQ(m.read16(0x1001), 0x2233);
    EXPECT_EQ(m.read32(0x1000), 0x11223344u);
}

TEST(Memory, AccessesWrapAtOneMebibyte) {
    Memory m;
    const std::array<uint8_t, 2> top = {0xAA, 0xBB};
    m.load_rom(0xFFFFE, top);
    m.write8(0x100000, 0x5A);  // 1 MiB is address 0 again
    EXPECT_EQ(m.read8(0), 0x5A);
    EXPECT_EQ(m.read16(0xFFFFF), 0x5ABB);
    EXPECT_EQ(m.read32(0xFFFFE), 0x005ABBAAu);

    m.write16(0xFFFFF, 0x1234);  // the low byte lands in ROM, the high byte at 0
    EXPECT_EQ(m.read8(0xFFFFF), 0xBB);
    EXPECT_EQ(m.read8(0), 0x12);
    EXPECT_EQ((FarPtr{0xFFFF, 0x0010}.linear()), 0u);
}

TEST(Memory, RomIgnoresProgramWritesButTakesTheFirmwareLayout) {
    Memory m;
    const std::array<uint8_t, 3> sig = {'A', 'B', 'C'};
    m.load_rom(0xFFFC0, sig);
    m.write8(0xFFFC0, 'X');
    m.write16(0xF0000, 0xFFFF);
    m.write32(0xFFFC1, 0xFFFFFFFF);
    m.write(0xFFFC0, sig);
    EXPECT_EQ(m.read8(0xFFFC0), 'A');
    EXPECT_EQ(m.read8(0xFFFC2), 'C');
    EXPECT_EQ(m.read16(0xF0000), 0);

    m.write8(0xEFFFF, 0x77);  // the last byte below the ROM is ordinary memory
    EXPECT_EQ(m.read8(0xEFFFF), 0x77);
}

TEST(Memory, SpansCopyBytesAndReadAcrossTheWrap) {
    Memory m;
    const std::array<uint8_t, 4> in = {1, 2, 3, 4};
    m.write(0xEFFFE, in);  // the half that falls into the ROM is dropped
    std::array<uint8_t, 4> out{};
    m.read(0xEFFFE, out);
    EXPECT_EQ(out, (std::array<uint8_t, 4>{1, 2, 0, 0}));

    std::array<uint8_t, 2> wrapped{};
    m.write8(0, 9);
    m.read(0xFFFFF, wrapped);
    EXPECT_EQ(wrapped[1], 9);

    // A write from the ROM's end goes on at address 0 and a read from there comes back.
    m.write(0xFFFFE, in);
    std::array<uint8_t, 2> at_zero{};
    m.read(0x100000, at_zero);
    EXPECT_EQ(at_zero, (std::array<uint8_t, 2>{3, 4}));
}

TEST(Memory, ViewReachesTheBytesAndRefusesToWrap) {
    Memory m;
    auto v = m.view(FarPtr{0x2000, 0x0010}, 4);
    v[0] = 0x42;
    EXPECT_EQ(m.read8(0x20010), 0x42);

    EXPECT_EQ(m.view(FarPtr{0xF000, 0xFFF0}, 16).size(), 16u);  // ends exactly at 1 MiB
    EXPECT_THROW(m.view(FarPtr{0xF000, 0xFFF0}, 17), std::out_of_range);
    const Memory& cm = m;
    EXPECT_THROW(cm.view(FarPtr{0xFFFF, 0x000F}, 2), std::out_of_range);
}

TEST(Memory, LoadRomOutsideTheAddressSpaceIsRefused) {
    Memory m;
    const std::array<uint8_t, 2> two = {1, 2};
    EXPECT_THROW(m.load_rom(0xFFFFF, two), std::out_of_range);
    EXPECT_THROW(m.load_rom(0x100000, std::span<const uint8_t>{}), std::out_of_range);
}

TEST(Allocator, HandsOutParagraphAlignedZeroedBlocksFromTheHeapBase) {
    Memory m;
    const FarPtr a = m.alloc(100);
    const FarPtr b = m.alloc(1);
    EXPECT_EQ(a, (FarPtr{0x1000, 0}));
    EXPECT_EQ(b, (FarPtr{0x1007, 0}));  // 100 bytes take seven paragraphs

    m.write8(b.linear(), 0xEE);
    m.free(b);
    const FarPtr again = m.alloc(16);
    EXPECT_EQ(again, b);  // a freed block is reused
    EXPECT_EQ(m.read8(again.linear()), 0);
}

TEST(Allocator, FillsAGapBetweenBlocksOnlyWhenItFits) {
    Memory m;
    const FarPtr a = m.alloc(32);
    const FarPtr b = m.alloc(32);
    const FarPtr c = m.alloc(32);
    m.free(b);
    EXPECT_EQ(m.alloc(48).seg, c.seg + 2);  // too big for the gap: after c
    EXPECT_EQ(m.alloc(32), b);
    EXPECT_EQ(a.seg, 0x1000);
}

TEST(Allocator, RunsOutBelowVideoMemory) {
    Memory m;
    EXPECT_TRUE(m.alloc(0xA0000 - 0x10000 + 1).is_null());
    const FarPtr all = m.alloc(0xA0000 - 0x10000);
    EXPECT_EQ(all, (FarPtr{0x1000, 0}));
    EXPECT_TRUE(m.alloc(1).is_null());
    m.free(all);
    EXPECT_FALSE(m.alloc(1).is_null());
}

// On real hardware the extended BIOS data area sits just below video memory: no block may
// reach into it, and a limit above the current one never raises it again.
TEST(Allocator, ALimitedHeapEndsBelowTheLimit) {
    Memory m;
    m.limit_heap(0x9FC08);  // not on a paragraph: rounded down
    m.limit_heap(0x9FFFF);
    EXPECT_TRUE(m.alloc(0x9FC00 - 0x10000 + 1).is_null());
    const FarPtr all = m.alloc(0x9FC00 - 0x10000);
    EXPECT_EQ(all, (FarPtr{0x1000, 0}));
    EXPECT_TRUE(m.alloc(1).is_null());
    m.limit_heap(0x8000);  // below the heap base: nothing at all
    m.free(all);
    EXPECT_TRUE(m.alloc(1).is_null());
}

TEST(Allocator, FreeingNullIsHarmlessAndAStrangePointerIsAnError) {
    Memory m;
    EXPECT_NO_THROW(m.free(FarPtr{}));
    const FarPtr a = m.alloc(16);
    EXPECT_THROW(m.free(a + 1), std::invalid_argument);
    m.free(a);
    EXPECT_THROW(m.free(a), std::invalid_argument);
}

}  // namespace
