/*
 * Lays an SMBIOS 2.8 entry point into an image of the first megabyte, hands place_smbios_table
 * that image with separate copies of the entry point and the table, and checks the outcome. The
 * helpers make these inputs with right checksums, so a case goes wrong only where it is meant to.
 * A successful placement must put the table under the reserved boundary, lower that boundary to it
 * and leave the entry point valid. A refused one must change neither the image nor the boundary.
 */
#include "hardware/smbios_placement.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>

namespace {

using hardware::LowMemory;

// On a 16-byte boundary inside F0000h-FFFFFh, where an SMBIOS 2 entry point is searched for.
constexpr uint32_t kEntry = 0xF5B40;
constexpr uint32_t kHighTable = 0x0FFFFBF0;  // where a firmware keeps a large table

// The uint8_t seed makes the running total wrap modulo 256, so a range with a right checksum sums
// to 0.
uint8_t sum(const std::vector<uint8_t>& b, uint32_t at, uint32_t n) {
    return std::accumulate(b.begin() + at, b.begin() + at + n, uint8_t{0});
}

void put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, uint32_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

// An SMBIOS 2.8 entry point as firmware lays it out, checksums right.
std::vector<uint8_t> entry_point(uint32_t table, uint16_t length) {
    std::vector<uint8_t> e(0x1F, 0);
    const std::string_view anchor = "_SM_", dmi = "_DMI_";
    std::copy(anchor.begin(), anchor.end(), e.begin());
    e[0x05] = 0x1F;
    e[0x06] = 2;
    e[0x07] = 8;
    std::copy(dmi.begin(), dmi.end(), e.begin() + 0x10);
    e[0x16] = static_cast<uint8_t>(length);
    e[0x17] = static_cast<uint8_t>(length >> 8);
    put32(e, 0x18, table);
    e[0x1C] = 3;
    // This checksum comes first because the one at offset 4 covers all 1Fh bytes, this one
    // included. Each field is still 0 while its own range is summed, so storing the negated sum
    // brings the range to 0.
    e[0x15] = static_cast<uint8_t>(-sum(e, 0x10, 0x0F));
    e[0x04] = static_cast<uint8_t>(-sum(e, 0, 0x1F));
    return e;
}

std::vector<uint8_t> table_of(size_t n) {
    std::vector<uint8_t> t(n);
    // The pattern repeats only after 256 bytes, so a copy shifted by a few bytes would not compare
    // equal. Byte 5 is 36, which stands out from the zero fill.
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<uint8_t>(i * 7 + 1);
    return t;
}

LowMemory with_entry(const std::vector<uint8_t>& entry, uint32_t reserved = 0x9FC00) {
    LowMemory low{std::vector<uint8_t>(pc::kMemorySize, 0), reserved};
    std::copy(entry.begin(), entry.end(), low.bytes.begin() + kEntry);
    return low;
}

TEST(SmbiosPlacement, ATableAboveOneMebibyteIsPlacedBelowTheEbdaAndTheEntryPointPatched) {
    const auto entry = entry_point(kHighTable, 0x1234);
    const auto table = table_of(0x1234);
    LowMemory low = with_entry(entry);
    const auto placed = hardware::place_smbios_table(low, entry, table);

    ASSERT_TRUE(placed);
    // The highest address that meets this and the next condition is 9E9C0h: 9FC00h - 1234h =
    // 9E9CCh, rounded down to 16.
    EXPECT_EQ(*placed % 16, 0u);
    EXPECT_LE(*placed + table.size(), 0x9FC00u);
    EXPECT_EQ(low.reserved, *placed);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), low.bytes.begin() + *placed));
    // The entry point the tools search for now names the placed table, and is valid.
    EXPECT_EQ(hardware::find_entry_point(low.bytes), kEntry);
    EXPECT_EQ(get32(low.bytes, kEntry + 0x18), *placed);
    EXPECT_EQ(sum(low.bytes, kEntry, 0x1F), 0);
    EXPECT_EQ(sum(low.bytes, kEntry + 0x10, 0x0F), 0);
    // The program's heap ends below the table.
    pc::Memory memory;
    low.install(memory);
    EXPECT_EQ(memory.read8(*placed + 5), table[5]);
    // The heap starts at 10000h, so this asks for one byte more than lies between there and the
    // table.
    EXPECT_TRUE(memory.alloc(*placed - 0x10000 + 1).is_null());
}

struct LeftCase {
    const char* name;
    std::vector<uint8_t> firmware_entry;  // in F0000h-FFFFFh, or empty
    std::vector<uint8_t> kernel_entry;
    size_t table_size;
};

class SmbiosLeftAlone : public testing::TestWithParam<LeftCase> {};

// Nothing moves unless the kernel's copies are plainly of the table the entry point names.
TEST_P(SmbiosLeftAlone, WhenTheTableIsInReachOrTheCopiesDoNotMatch) {
    const LeftCase& c = GetParam();
    LowMemory low = c.firmware_entry.empty()
                        ? LowMemory{std::vector<uint8_t>(pc::kMemorySize, 0), 0x9FC00}
                        : with_entry(c.firmware_entry);
    const std::vector<uint8_t> before = low.bytes;
    EXPECT_FALSE(hardware::place_smbios_table(low, c.kernel_entry, table_of(c.table_size)));
    EXPECT_EQ(low.bytes, before);
    EXPECT_EQ(low.reserved, 0x9FC00u);
}

std::vector<uint8_t> broken_checksum() {
    auto e = entry_point(kHighTable, 0x100);
    // Only the sum over the whole entry point breaks; the inner one from offset 10h stays right.
    ++e[0x04];
    return e;
}

std::vector<uint8_t> smbios3_entry() {
    std::vector<uint8_t> e(0x18, 0);
    const std::string_view anchor = "_SM3_";
    std::copy(anchor.begin(), anchor.end(), e.begin());
    return e;
}

// The file sizes FFh and 101h lie one byte either side of the 100h the entry point gives, so even
// a near match is refused. The entry of another table is valid in itself and differs only in
// address and checksums.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmbiosLeftAlone,
    testing::Values(
        LeftCase{"table_in_low_memory", entry_point(0xF6000, 0x100), entry_point(0xF6000, 0x100),
                 0x100},
        LeftCase{"no_entry_point", {}, entry_point(kHighTable, 0x100), 0x100},
        LeftCase{"smbios3_only", {}, smbios3_entry(), 0x100},
        LeftCase{"bad_checksum", broken_checksum(), entry_point(kHighTable, 0x100), 0x100},
        LeftCase{"kernel_entry_of_another_table", entry_point(kHighTable, 0x100),
                 entry_point(kHighTable + 0x10, 0x100), 0x100},
        LeftCase{"table_file_shorter", entry_point(kHighTable, 0x100),
                 entry_point(kHighTable, 0x100), 0xFF},
        LeftCase{"table_file_longer", entry_point(kHighTable, 0x100),
                 entry_point(kHighTable, 0x100), 0x101},
        LeftCase{"empty_table", entry_point(kHighTable, 0), entry_point(kHighTable, 0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmbiosPlacement, NoRoomAboveTheHeapBaseLeavesTheTableWhereItIs) {
    const auto entry = entry_point(kHighTable, 0xFFFF);
    // One byte short: FFFFh bytes below 2FFFEh would have to start at 1FFFFh, under 20000h.
    LowMemory low = with_entry(entry, 0x20000 + 0xFFFE);
    EXPECT_FALSE(hardware::place_smbios_table(low, entry, table_of(0xFFFF)));
    EXPECT_EQ(get32(low.bytes, kEntry + 0x18), kHighTable);
}

}  // namespace
