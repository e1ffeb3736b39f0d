// The board check: the SMBIOS walk to the base board's product identifier, bounded against
// hostile tables, and the refusal on an unsupported board.
#include "tesskar/platform_check.h"

#include <gtest/gtest.h>

#include "tests/tesskar/tesskar_rig.h"

namespace {

using namespace tesskar_test;
using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// A structure: formatted area of the given type and length, then its string set.
Bytes structure(uint8_t type, uint8_t length, const std::vector<std::string>& strings) {
    Bytes s(length, 0x11);
    s[0] = type;
    s[1] = length;
    for (const auto& str : strings) s = s + text(str) + Bytes{0};
    if (strings.empty()) s.push_back(0);
    s.push_back(0);
    return s;
}

Bytes entry_point(uint32_t table) {
    Bytes e = text("_SM_") + Bytes(0x1C, 0);
    for (int i = 0; i < 4; ++i) e[0x18 + i] = static_cast<uint8_t>(table >> (8 * i));
    return e;
}

std::optional<std::string> identify(uint32_t entry_at, const Bytes& entry, uint32_t table_at,
                                    const Bytes& table) {
    pc::Memory memory;
    memory.load_rom(table_at, table);
    memory.load_rom(entry_at, entry);
    return tesskar::board_identifier(memory);
}

const Bytes kBios = structure(0, 0x18, {"Ostrel", "1.07"});
const Bytes kNoStrings = structure(0x88, 0x06, {});
const Bytes kBoard = structure(2, 0x08, {"OSTREL", "TS21 Mainboard"});
const Bytes kEnd = structure(127, 4, {});

TEST(BoardIdentifier, WalksPastStructuresWithAndWithoutStrings) {
    // The anchor off a 16-byte boundary is found too: the search moves by single bytes.
    EXPECT_EQ(identify(0xF0123, entry_point(0xF8000), 0xF8000, kBios + kNoStrings + kBoard + kEnd),
              "TS21");
}

TEST(BoardIdentifier, ZeroBytesWalkAsEmptyStructuresOfTwoBytes) {
    // Each pair of zeros is a structure of type 0 and length 0 that its own string set's end
    // closes: an even run lands on the board, an odd one reads its type as a length.
    const Bytes table = kBoard + kEnd;
    EXPECT_EQ(identify(0xF0000, entry_point(0xF8000), 0xF8000, Bytes(0x400, 0) + table), "TS21");
    EXPECT_EQ(identify(0xF0000, entry_point(0xF8000), 0xF8000, Bytes(0x401, 0) + table),
              std::nullopt);
    // A table address in the zeros of conventional memory: the walk crosses them into the ROM.
    EXPECT_EQ(identify(0xF0000, entry_point(0x01000), 0xF8000, table), std::nullopt);
}

TEST(BoardIdentifier, HostileTablesAreRefusedNotFollowed) {
    struct Case {
        const char* what;
        uint32_t entry_at;
        Bytes entry;
        uint32_t table_at;
        Bytes table;
    } cases[] = {
        {"no base board before the end of the table", 0xF0000, entry_point(0xF8000), 0xF8000,
         kBios + kEnd + kBoard},
        {"table address beyond 1 MiB", 0xF0000, entry_point(0x100000), 0xF8000, kBoard},
        {"anchor at the segment end, table field outside", 0xFFFFC, text("_SM_"), 0xF8000, kBoard},
        {"walk runs off the end of memory", 0xF0000, entry_point(0xFFFF0), 0xFFFF0,
         Bytes{0x01, 0x04, 0x11, 0x11} + Bytes(12, 0x41)},
        {"base board strings cut by the end of memory", 0xF0000, entry_point(0xFFFF8), 0xFFFF8,
         Bytes{0x02, 0x04, 0x11, 0x11, 0x4F, 0x53, 0x54, 0x52}},
        {"a zero byte inside the anchor", 0xF0000, text("_S") + Bytes{0} + text("M_"), 0xF8000,
         kBoard},
        {"no anchor", 0xF0000, Bytes(16, 0), 0xF8000, kBoard},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identify(c.entry_at, c.entry, c.table_at, c.table), std::nullopt) << c.what;
    }
}

TEST(BoardIdentifier, ShortProductStringIsNotPaddedIntoAMatch) {
    const Bytes board = structure(2, 0x08, {"OSTREL", "LM"});
    EXPECT_EQ(identify(0xF0000, entry_point(0xF8000), 0xF8000, board + kEnd), "LM");
    EXPECT_FALSE(tesskar::is_supported_board("LM"));
}

TEST(CheckPlatform, BoardIdentifierIsComparedIgnoringCase) {
    for (const char* board : {"LM31 Mainboard", "lm31", "Cv10-X", "ts30"}) {
        rig::Rig r;
        r.set("smbios.board", board);
        EXPECT_EQ(run(r, "Esc").status, 1) << board;
        EXPECT_EQ(r.row(8), "    (0) Help") << board;
    }
}

TEST(CheckPlatform, UnsupportedMachineIsRefusedBeforeAnything) {
    struct Case {
        const char* profile;
        const char* key;
        const char* value;
    } cases[] = {
        {"unsupported", "smbios.maker", "OSTREL"},
        {"default", "smbios.present", "false"},
        {"default", "smbios.board", "LM3 Board"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/WZ"}, {"/?"}}) {
            rig::Rig r(c.profile);
            r.set(c.key, c.value);
            const auto before = r.machine().area();
            const auto res = run(r, "", args);
            EXPECT_EQ(res.status, 1) << c.profile << " " << c.value;
            EXPECT_EQ(res.console, "This utility is not used on this platform!");
            EXPECT_EQ(r.machine().area(), before);
        }
    }
}

}  // namespace
