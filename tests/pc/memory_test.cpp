#include "pc/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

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

// A ROM whose layout is deferred: a byte at each end of the ROM and the platform record.
struct DeferredRom {
    Memory m;
    int layouts = 0;
    DeferredRom() {
        m.defer_rom([this](Memory& mem) {
            ++layouts;
            const std::array<uint8_t, 1> first = {0x5A};
            mem.load_rom(0xF0000, first);
            const std::array<uint8_t, 3> sig = {'S', 'I', 'G'};
            mem.load_rom(0xFFFC0, sig);
            const std::array<uint8_t, 1> last = {0xA5};
            mem.load_rom(0xFFFFF, last);
        });
    }
};

TEST(Memory, ADeferredRomIsLaidOutOnceOnTheFirstLookIntoTheRom) {
    struct Look {
        const char* what;
        std::function<uint8_t(Memory&)> rom_byte;
        uint8_t expected;
    };
    const Look looks[] = {
        {"read8", [](Memory& m) { return m.read8(0xF0000); }, 0x5A},
        {"read16 from below", [](Memory& m) { return uint8_t(m.read16(0xEFFFF) >> 8); }, 0x5A},
        {"read32 over the wrap", [](Memory& m) { return uint8_t(m.read32(0xFFFFF)); }, 0xA5},
        {"span read from below",
         [](Memory& m) {
             std::array<uint8_t, 2> two{};
             m.read(0xEFFFF, two);
             return two[1];
         },
         0x5A},
        {"span read over the wrap",
         [](Memory& m) {
             std::array<uint8_t, 2> two{};
             m.read(0x1FFFFF, two);
             return two[0];
         },
         0xA5},
        {"view from below",
         [](Memory& m) {
             return m.view(FarPtr{0xEFFF, 0x000F}, 2)[1];
         },
         0x5A},
        {"const view",
         [](Memory& m) {
             return std::as_const(m).view(FarPtr{0xF000, 0}, 1)[0];
         },
         0x5A},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        DeferredRom rom;
        rom.m.write8(0xEFFFF, 7);
        rom.m.write8(0xF0000, 9);  // a program's write to the ROM is no look
        EXPECT_EQ(rom.m.read16(0xEFFFE), 0x0700);
        std::array<uint8_t, 16> low{};
        rom.m.read(0xEFFF0, low);
        EXPECT_EQ(rom.m.view(FarPtr{0xEFFF, 0}, 16).size(), 16u);
        EXPECT_EQ(rom.layouts, 0) << "nothing looked into the ROM yet";

        EXPECT_EQ(look.rom_byte(rom.m), look.expected);
        EXPECT_EQ(rom.m.read8(0xFFFC1), 'I');
        EXPECT_EQ(rom.m.read8(0xEFFFF), 7);
        EXPECT_EQ(rom.layouts, 1);
    }
}

// The firmware's own load into the ROM (a block it hands out) lands over the deferred layout,
// as it did over one laid out at once; a second deferral replaces the first.
TEST(Memory, ALoadIntoTheRomComesAfterTheDeferredLayout) {
    DeferredRom rom;
    const std::array<uint8_t, 2> block = {'B', 'K'};
    rom.m.load_rom(0xFFFC1, block);
    EXPECT_EQ(rom.layouts, 1);
    EXPECT_EQ(rom.m.read8(0xFFFC0), 'S');
    EXPECT_EQ(rom.m.read16(0xFFFC1), 'B' | 'K' << 8);

    DeferredRom replaced;
    replaced.m.defer_rom(nullptr);
    EXPECT_EQ(replaced.m.read8(0xF0000), 0);
    EXPECT_EQ(replaced.layouts, 0);
}

// A reset memory is indistinguishable from a new one: what a run wrote anywhere, by any way
// of writing (low memory, a block, a view, a range across pages, the ROM, the last byte),
// reads as zero, the heap is whole and unlimited again, and a ROM layout the run left
// pending never comes.
TEST(Memory, ResetForgetsEverythingARunLeft) {
    Memory m;
    const std::array<uint8_t, 3> rom = {1, 2, 3};
    m.load_rom(0xF8000, rom);
    m.write8(0x400, 0x11);
    m.write32(0x9FFFC, 0x22334455);
    m.write16(0x3FFF, 0x7788);
    m.write(0x6FFE, rom);
    m.view(FarPtr{0x8000, 0x0FFF}, 2)[1] = 0x99;
    m.limit_heap(0x20000);
    const FarPtr block = m.alloc(0x100);
    m.write8(block.linear() + 0xFF, 0x66);
    m.load_rom(0xFFFFF, std::span(rom).first(1));
    bool laid_out = false;
    m.defer_rom([&](Memory& mem) {
        laid_out = true;
        mem.load_rom(0xF0000, rom);
    });

    m.reset();
    for (uint32_t at : {0x400u, 0x9FFFCu, 0x9FFFFu, 0x3FFFu, 0x4000u, 0x6FFEu, 0x7000u, 0x81000u,
                        block.linear() + 0xFF, 0xF8000u, 0xF8002u, 0xFFFFFu})
        EXPECT_EQ(m.read8(at), 0) << std::hex << at;
    EXPECT_EQ(m.read8(0xF0000), 0);
    EXPECT_FALSE(laid_out);
    EXPECT_EQ(m.alloc(0xA0000 - 0x10000), (FarPtr{0x1000, 0}));
}

long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The SMBIOS anchor search reads the whole ROM range, which holds a few written pages among
// never-written ones: a scan of a new memory, and of one reset after a run that wrote ROM,
// takes a handful of faults (the sanitizers' shadow pages), not one for each of its 16 pages.
TEST(Memory, AScanOfTheRomRangeTakesNoFaultPerPage) {
#ifdef MADV_POPULATE_READ
    void* probe = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool populates = probe != MAP_FAILED && madvise(probe, 4096, MADV_POPULATE_READ) == 0;
    if (probe != MAP_FAILED) munmap(probe, 4096);
    if (!populates) GTEST_SKIP() << "the kernel maps zero pages only on a fault";
#else
    GTEST_SKIP() << "built without MADV_POPULATE_READ";
#endif
    static std::array<uint8_t, 0x10000> copy;  // its own pages faulted in before the scans
    copy.fill(1);
    Memory fresh;
    Memory reused;
    const std::array<uint8_t, 3> rom = {1, 2, 3};
    reused.load_rom(0xF4000, rom);
    reused.load_rom(0xFFFF0, rom);
    static_cast<void>(reused.read8(0xF8000));
    reused.reset();
    for (Memory* m : {&fresh, &reused}) {
        const long before = page_faults();
        m->read(pc::kRomBase, copy);
        EXPECT_LT(page_faults() - before, 8) << (m == &fresh ? "new" : "reset");
        EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](uint8_t b) { return b == 0; }));
    }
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

// A block of several pages comes back zeroed wherever the last one was written: in a page
// it shares with a neighbour, in a whole page of its own, and in its last, partial page.
TEST(Allocator, AReusedBlockOfManyPagesIsZeroedThroughout) {
    Memory m;
    const FarPtr before = m.alloc(0x808);  // the big block starts mid-page
    const uint32_t size = 5 * 0x1000 + 0x123;
    const FarPtr big = m.alloc(size);
    const FarPtr after = m.alloc(16);
    const uint32_t base = big.linear();
    ASSERT_NE(base % 0x1000, 0u);
    const uint32_t offsets[] = {
        0, 0x1000 - base % 0x1000 - 1, 0x1000 - base % 0x1000, 0x2345, size - 0x124, size - 1};
    for (uint32_t off : offsets) m.write8(base + off, 0xEE);
    m.write8(before.linear() + 0x807, 0x11);
    m.write8(after.linear(), 0x22);
    m.free(big);
    ASSERT_EQ(m.alloc(size), big);
    for (uint32_t off : offsets) EXPECT_EQ(m.read8(base + off), 0) << std::hex << off;
    EXPECT_EQ(m.read8(before.linear() + 0x807), 0x11);  // the neighbours keep theirs
    EXPECT_EQ(m.read8(after.linear()), 0x22);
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
