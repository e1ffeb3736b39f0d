// The SMBIOS table every profile builds, and one whose maker and board are empty, decoded
// strictly: checksums, the lengths and counts the entry point states, and every string a
// field names present in its structure's string set (SMBIOS has no empty string: number 0
// means none). Where dmidecode is installed, it decodes the same table from a dump file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/rig.h"
#include "vnotebook/bios_rom.h"
#include "vnotebook/machine.h"
#include "vnotebook/profiles.h"

namespace {

namespace fs = std::filesystem;
using Rom = std::vector<uint8_t>;

// The offsets (in the whole structure) of the fields that name a string, by type.
const std::map<uint8_t, std::vector<size_t>> kStringFields = {
    {0x00, {0x04, 0x05, 0x08}},
    {0x01, {0x04, 0x05, 0x06, 0x07}},
    {0x02, {0x04, 0x05, 0x06, 0x07}},
};

uint8_t at(const Rom& rom, uint32_t linear) {
    return rom.at(linear - vnotebook::kRomImageBase);
}
uint16_t at16(const Rom& rom, uint32_t linear) {
    return static_cast<uint16_t>(at(rom, linear) | at(rom, linear + 1) << 8);
}
uint32_t at32(const Rom& rom, uint32_t linear) {
    return at16(rom, linear) | static_cast<uint32_t>(at16(rom, linear + 2)) << 16;
}
uint8_t sum(const Rom& rom, uint32_t linear, uint32_t n) {
    uint8_t s = 0;
    for (uint32_t i = 0; i < n; ++i) s = static_cast<uint8_t>(s + at(rom, linear + i));
    return s;
}

struct Decoded {
    std::vector<std::string> faults;
    std::vector<std::vector<std::string>> strings;  // per structure
};

// Decodes the table as the standard defines it and lists what breaks it.
Decoded decode(const Rom& rom) {
    Decoded d;
    auto fault = [&](const std::string& what) { d.faults.push_back(what); };
    const uint32_t e = vnotebook::kSmbiosEntry;
    if (sum(rom, e, at(rom, e + 5)) != 0) fault("entry point checksum");
    if (sum(rom, e + 0x10, 0x0F) != 0) fault("intermediate checksum");
    const uint32_t table = at32(rom, e + 0x18), length = at16(rom, e + 0x16);
    const unsigned count = at16(rom, e + 0x1C), largest = at16(rom, e + 8);
    uint32_t a = table;
    unsigned seen = 0, biggest = 0;
    while (a + 4 <= table + length) {
        const uint8_t type = at(rom, a), formatted = at(rom, a + 1);
        if (formatted < 4) return fault("structure " + std::to_string(seen) + " too short"), d;
        // The string set: non-empty strings, each ending in 00h, then one more 00h; or 00h 00h.
        std::vector<std::string> strings;
        uint32_t s = a + formatted;
        if (at(rom, s) == 0) {
            if (at(rom, s + 1) != 0) fault("type " + std::to_string(type) + ": empty string");
            s += 2;
        } else {
            while (at(rom, s) != 0) {
                std::string text;
                while (at(rom, s) != 0) text += static_cast<char>(at(rom, s++));
                strings.push_back(text);
                ++s;
            }
            ++s;
        }
        if (auto it = kStringFields.find(type); it != kStringFields.end()) {
            for (size_t field : it->second) {
                if (field < formatted && at(rom, a + field) > strings.size())
                    fault("type " + std::to_string(type) + " field " + std::to_string(field) +
                          " names string " + std::to_string(at(rom, a + field)) + " of " +
                          std::to_string(strings.size()));
            }
        }
        d.strings.push_back(strings);
        biggest = std::max(biggest, s - a);
        ++seen;
        a = s;
        if (type == 0x7F) break;
    }
    if (a != table + length) fault("table length");
    if (seen != count) fault("structure count");
    if (biggest != largest) fault("largest structure");
    return d;
}

// dmidecode's dump file: the 31-byte entry point at 0 pointing at the table behind it at 20h.
std::string dump_file(const Rom& rom, const std::string& dir) {
    const uint32_t e = vnotebook::kSmbiosEntry;
    std::string bytes(0x20, '\0');
    for (uint32_t i = 0; i < 0x1F; ++i) bytes[i] = static_cast<char>(at(rom, e + i));
    for (int i = 0; i < 4; ++i) bytes[0x18 + i] = static_cast<char>(0x20 >> (8 * i));
    auto fix = [&](uint32_t from, uint32_t n, uint32_t checksum) {
        bytes[checksum] = 0;
        uint8_t s = 0;
        for (uint32_t i = from; i < from + n; ++i) s = static_cast<uint8_t>(s + bytes[i]);
        bytes[checksum] = static_cast<char>(-s);
    };
    fix(0x10, 0x0F, 0x15);
    fix(0, 0x1F, 0x04);
    const uint32_t table = at32(rom, e + 0x18);
    for (uint32_t i = 0; i < at16(rom, e + 0x16); ++i)
        bytes += static_cast<char>(at(rom, table + i));
    const std::string path = dir + "/dmi.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string dmidecode_path() {
    for (const char* p : {"/usr/sbin/dmidecode", "/sbin/dmidecode", "/usr/bin/dmidecode"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

std::string run_dmidecode(const std::string& program, const std::string& dump) {
    std::string out;
    if (std::FILE* p = popen((program + " --from-dump " + dump + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

struct Table {
    std::string name;
    std::string profile;
    std::string maker, board;  // set on the profile when given
    bool set_empty = false;
};

std::vector<Table> tables() {
    std::vector<Table> all;
    for (const auto& p : vnotebook::profiles()) all.push_back({p.name, p.name, "", "", false});
    all.push_back({"empty_maker_and_board", "default", "", "", true});
    all.push_back({"empty_board", "default", "ACME", "", true});
    return all;
}

void PrintTo(const Table& t, std::ostream* os) {
    *os << t.name;
}

class SmbiosTable : public ::testing::TestWithParam<Table> {};

TEST_P(SmbiosTable, DecodesWithEveryNamedStringPresent) {
    const Table& t = GetParam();
    auto machine = vnotebook::Machine::in_memory(t.profile);
    if (t.set_empty) {
        machine->set("smbios.maker", t.maker);
        machine->set("smbios.board", t.board);
    }
    const auto id = vnotebook::rom_identity(*machine);
    if (!id.smbios) GTEST_SKIP() << "no table on this profile";
    const Rom rom = vnotebook::build_bios_rom(id);
    const Decoded d = decode(rom);
    EXPECT_EQ(d.faults, std::vector<std::string>{});
    // The base board's strings are its non-empty ones, in order.
    std::vector<std::string> board;
    for (const auto& s : {id.maker, id.board, std::string("1.0")})
        if (!s.empty()) board.push_back(s);
    ASSERT_GE(d.strings.size(), 4u);
    EXPECT_EQ(d.strings[3], board);

    const std::string dmidecode = dmidecode_path();
    if (dmidecode.empty()) return;
    rig::Rig r;  // for its temporary directory
    const std::string out = run_dmidecode(dmidecode, dump_file(rom, r.dir()));
    EXPECT_NE(out.find("Base Board Information"), std::string::npos) << out;
    for (const char* bad : {"<BAD INDEX>", "Invalid entry length", "wrong", "<TRUNCATED>"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
    if (!id.board.empty()) {
        EXPECT_NE(out.find("Product Name: " + id.board), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, SmbiosTable, ::testing::ValuesIn(tables()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
