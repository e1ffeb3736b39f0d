#include "vnotebook/bios_rom.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dovel/settings.h"
#include "pc/memory.h"
#include "tests/vnotebook/board_rig.h"

namespace {

using board_test::Board;

constexpr uint32_t kSegmentEnd = 0x100000;

// The first "_SM_" in segment F000h, searched a byte at a time.
std::optional<uint32_t> find_anchor(const pc::Memory& m) {
    for (uint32_t a = pc::kRomBase; a + 4 <= kSegmentEnd; ++a)
        if (m.read8(a) == '_' && m.read8(a + 1) == 'S' && m.read8(a + 2) == 'M' &&
            m.read8(a + 3) == '_')
            return a;
    return std::nullopt;
}

std::string string_at(const pc::Memory& m, uint32_t& a) {
    std::string s;
    while (m.read8(a) != 0) s += char(m.read8(a++));
    ++a;
    return s;
}

struct Walked {
    std::vector<uint8_t> types;  // in table order, up to the base board
    int stringless = 0;          // structures whose string set is two zero bytes only
    std::vector<std::string> board_strings;
};

// Walks from the first structure to the base board as a tool on the notebook does: formatted
// area by its length byte, string set up to its two zero bytes. Bounded by the end-of-table.
Walked walk(const pc::Memory& m, uint32_t table) {
    Walked w;
    uint32_t a = table;
    for (int guard = 0; guard < 64 && a + 4 < kSegmentEnd; ++guard) {
        const uint8_t type = m.read8(a);
        w.types.push_back(type);
        uint32_t s = a + m.read8(a + 1);
        if (type == 2) {
            while (m.read8(s) != 0) w.board_strings.push_back(string_at(m, s));
            return w;
        }
        if (type == 127) return w;
        if (m.read8(s) == 0 && m.read8(s + 1) == 0) ++w.stringless;
        while (!(m.read8(s) == 0 && m.read8(s + 1) == 0)) ++s;
        a = s + 2;
    }
    return w;
}

uint8_t sum(const pc::Memory& m, uint32_t a, uint32_t n) {
    uint8_t s = 0;
    for (uint32_t i = 0; i < n; ++i) s += m.read8(a + i);
    return s;
}

struct Rom {
    explicit Rom(Board& b) { b.board->attach(memory); }
    pc::Memory memory;
};

TEST(BiosRom, EntryPointLeadsPastAStringlessStructureToTheBaseBoard) {
    Board b;
    Rom rom(b);
    const auto entry = find_anchor(rom.memory);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry % 16, 0u);
    EXPECT_EQ(sum(rom.memory, *entry, rom.memory.read8(*entry + 5)), 0);
    EXPECT_EQ(sum(rom.memory, *entry + 0x10, 0x0F), 0);
    const uint32_t table = rom.memory.read32(*entry + 0x18);
    // The tools take the high word times 1000h as the segment and the low word as the offset.
    const uint32_t linear = (table >> 16) * 0x10000 + (table & 0xFFFF);
    ASSERT_LT(linear, kSegmentEnd);
    const Walked w = walk(rom.memory, linear);
    EXPECT_EQ(w.types, (std::vector<uint8_t>{0x00, 0x01, 0x88, 0x02}));
    EXPECT_EQ(w.stringless, 1);
    ASSERT_GE(w.board_strings.size(), 2u);
    EXPECT_EQ(w.board_strings[0], b.machine->get("smbios.maker"));
    EXPECT_EQ(w.board_strings[1], b.machine->get("smbios.board"));
}

TEST(BiosRom, BoardStringsComeFromTheMachine) {
    Board b("default", {{"smbios.maker", "ACME"}, {"smbios.board", "TS21 Rev B"}});
    Rom rom(b);
    const uint32_t table = rom.memory.read32(*find_anchor(rom.memory) + 0x18);
    EXPECT_EQ(walk(rom.memory, table).board_strings,
              (std::vector<std::string>{"ACME", "TS21 Rev B", "1.0"}));
}

TEST(BiosRom, WithoutSmbiosThereIsNoAnchorAnywhereInTheSegment) {
    Board b("default", {{"smbios.present", "false"}});
    Rom rom(b);
    EXPECT_FALSE(find_anchor(rom.memory));
}

TEST(BiosRom, PlatformSignatureAtFFFC0) {
    struct Row {
        const char* profile;
        const char* signature;  // nullptr: the profile's own
        std::string expected;
    };
    for (const Row& r : {Row{"default", nullptr, std::string(dovel::settings::kGroup6[0])},
                         Row{"dovel-g1", nullptr, std::string(dovel::settings::kGroup1[0])},
                         Row{"default", "AB", "AB "}}) {
        Board b(r.profile);
        if (r.signature) b.machine->set("rom.signature", r.signature);
        Rom rom(b);
        std::string got;
        for (uint32_t a = vnotebook::kPlatformRecord; a < vnotebook::kPlatformRecord + 3; ++a)
            got += char(rom.memory.read8(a));
        EXPECT_EQ(got, r.expected) << r.profile;
    }
}

TEST(BiosRom, LongestBoardStringsLeaveThePlatformRecordIntact) {
    const std::string maker(64, 'M'), board(64, 'B');
    Board b("default", {{"smbios.maker", maker}, {"smbios.board", board}});
    Rom rom(b);
    const uint32_t table = rom.memory.read32(*find_anchor(rom.memory) + 0x18);
    EXPECT_EQ(walk(rom.memory, table).board_strings,
              (std::vector<std::string>{maker, board, "1.0"}));
    std::string record;
    for (uint32_t a = vnotebook::kPlatformRecord; a < vnotebook::kPlatformRecord + 3; ++a)
        record += char(rom.memory.read8(a));
    EXPECT_EQ(record, std::string(dovel::settings::kGroup6[0]));
}

TEST(BiosRom, TableThatWouldReachThePlatformRecordIsRefused) {
    // Past what the properties admit: the builder itself refuses rather than overrun.
    for (size_t length : {size_t{0x1C40}, size_t{0x10000}, size_t{70000}}) {
        vnotebook::RomIdentity id{true, "ACME", std::string(length, 'A'), "OS1"};
        EXPECT_THROW(vnotebook::build_bios_rom(id), std::length_error) << length;
    }
}

// The ROM is laid out when the program first reads it, from the machine as the run found it:
// a change to the machine in between (another process, while the run waits unlocked for a
// key) does not reach a ROM the firmware laid out at start.
TEST(BiosRom, IsTheMachineAsItWasWhenTheBoardAttached) {
    Board b("default", {{"smbios.board", "TS21"}, {"rom.signature", "AB"}});
    Rom rom(b);
    b.machine->set("smbios.board", "XX99");
    b.machine->set("rom.signature", "ZZZ");
    const uint32_t table = rom.memory.read32(*find_anchor(rom.memory) + 0x18);
    EXPECT_EQ(walk(rom.memory, table).board_strings.at(1), "TS21");
    EXPECT_EQ(rom.memory.read8(vnotebook::kPlatformRecord + 1), 'B');
    EXPECT_EQ(rom.memory.read8(vnotebook::kPlatformRecord + 2), ' ');
    // Below the image the ROM reads as zeros.
    for (uint32_t a : {pc::kRomBase, vnotebook::kRomImageBase - 1})
        EXPECT_EQ(rom.memory.read8(a), 0) << std::hex << a;
}

TEST(BiosRom, ProgramCannotOverwriteIt) {
    Board b;
    Rom rom(b);
    const uint32_t entry = *find_anchor(rom.memory);
    rom.memory.write8(entry, 'X');
    EXPECT_EQ(rom.memory.read8(entry), '_');
}

}  // namespace
