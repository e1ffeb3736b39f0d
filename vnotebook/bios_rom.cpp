#include "vnotebook/bios_rom.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "pc/memory.h"

namespace vnotebook {

namespace {

// One structure of the table: its formatted area (type, length, handle filled in) and its
// string set. The fields at string_fields name a string by its place in strings (from 1).
struct Structure {
    uint8_t type;
    std::vector<uint8_t> fields;  // the formatted area after the 4-byte header
    std::vector<std::string> strings;
    std::vector<size_t> string_fields;
};

// SMBIOS has no empty string: a field whose string is empty names string 0 ("none"), and the
// strings behind it move up by one.
Structure without_empty_strings(const Structure& s) {
    Structure out{s.type, s.fields, {}, s.string_fields};
    std::vector<uint8_t> number(s.strings.size() + 1, 0);
    for (size_t i = 0; i < s.strings.size(); ++i) {
        if (s.strings[i].empty()) continue;
        out.strings.push_back(s.strings[i]);
        number[i + 1] = static_cast<uint8_t>(out.strings.size());
    }
    for (size_t at : s.string_fields) out.fields.at(at) = number.at(out.fields.at(at));
    return out;
}

// The image under construction. The table and entry point go below the platform record;
// a write that would run past it (or past the ROM) is refused rather than made.
class RomImage {
  public:
    RomImage() : bytes_(pc::kRomBase + kRomSize - kRomImageBase, 0) {}

    void put(uint32_t linear, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), at(linear, bytes.size(), kPlatformRecord));
    }
    void put(uint32_t linear, std::string_view text) {
        std::copy(text.begin(), text.end(), at(linear, text.size(), kPlatformRecord));
    }
    void put16(uint32_t linear, uint16_t v) { put(linear, {uint8_t(v), uint8_t(v >> 8)}); }
    void put32(uint32_t linear, uint32_t v) {
        put16(linear, uint16_t(v));
        put16(linear + 2, uint16_t(v >> 16));
    }
    void put_platform_record(std::string_view signature) {
        std::copy(signature.begin(), signature.end(),
                  at(kPlatformRecord, signature.size(), pc::kRomBase + kRomSize));
    }
    // Makes the n bytes from linear sum to zero, through the byte at checksum.
    void checksum(uint32_t linear, size_t n, uint32_t checksum_at) {
        *at(checksum_at, 1, kPlatformRecord) = 0;
        const auto first = at(linear, n, kPlatformRecord);
        const uint8_t sum = std::accumulate(first, first + n, uint8_t{0});
        *at(checksum_at, 1, kPlatformRecord) = uint8_t(-sum);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    // The n bytes from linear, which must lie in [image base, end).
    std::vector<uint8_t>::iterator at(uint32_t linear, size_t n, uint32_t end) {
        if (linear < kRomImageBase || linear > end || n > end - linear) {
            char what[64];
            std::snprintf(what, sizeof what, "BIOS ROM: %zu bytes at %05Xh do not fit", n,
                          unsigned(linear));
            throw std::length_error(what);
        }
        return bytes_.begin() + (linear - kRomImageBase);
    }
    std::vector<uint8_t> bytes_;
};

std::vector<Structure> table_structures(const RomIdentity& id) {
    return {
        // BIOS information: vendor, version, start segment E000h, release date, 64 KiB ROM.
        {0x00,
         {1, 2, 0x00, 0xE0, 3, 0x00, 0x80, 0x98, 0x8B, 0x3F, 0x01, 0, 0, 0, 0x03, 0x0D},
         {"OSTREL", "V2.28", "10/18/2007"},
         {0, 1, 4}},
        // System information: maker, product, version, serial, UUID, power switch wake-up.
        {0x01,
         {1,    2,    3,    4,    0x4C, 0x55, 0x4D, 0x41, 0x52, 0x41, 0x33,
          0x31, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x06},
         {id.maker, "Lumara 3100", "1.0", "SN00000001"},
         {0, 1, 2, 3}},
        // An OEM structure that carries no strings: its string set is two zero bytes.
        {0x88, {0x01, 0x00}, {}, {}},
        // Base board: maker, product, version.
        {0x02, {1, 2, 3, 0}, {id.maker, id.board, "1.0"}, {0, 1, 2}},
        // End of table.
        {0x7F, {}, {}, {}},
    };
}

// Lays the table out from linear; returns its length and the largest structure's size.
std::pair<uint32_t, uint16_t> lay_out_table(RomImage& rom, uint32_t linear,
                                            const std::vector<Structure>& structures) {
    uint32_t p = linear;
    uint16_t handle = 0, largest = 0;
    for (const Structure& given : structures) {
        const Structure s = without_empty_strings(given);
        const uint32_t start = p;
        rom.put(p, {s.type, uint8_t(4 + s.fields.size())});
        rom.put16(p + 2, handle++);
        p += 4;
        for (uint8_t b : s.fields) rom.put(p++, {b});
        for (const std::string& str : s.strings) {
            rom.put(p, str);
            p += str.size();
            rom.put(p++, {0});
        }
        if (s.strings.empty()) rom.put(p++, {0});
        rom.put(p++, {0});
        largest = std::max<uint16_t>(largest, uint16_t(p - start));
    }
    return {p - linear, largest};
}

void lay_out_entry_point(RomImage& rom, uint32_t table_length, uint16_t largest,
                         uint16_t structures) {
    const uint32_t e = kSmbiosEntry;
    rom.put(e, "_SM_");
    rom.put(e + 0x05, {0x1F, 2, 4});  // entry length, version 2.4
    rom.put16(e + 0x08, largest);
    rom.put(e + 0x10, "_DMI_");
    rom.put16(e + 0x16, uint16_t(table_length));
    rom.put32(e + 0x18, kSmbiosTable);
    rom.put16(e + 0x1C, structures);
    rom.put(e + 0x1E, {0x24});
    rom.checksum(e + 0x10, 0x0F, e + 0x15);
    rom.checksum(e, 0x1F, e + 0x04);
}

}  // namespace

RomIdentity rom_identity(const Machine& machine) {
    return {machine.get("smbios.present") == "true", machine.get("smbios.maker"),
            machine.get("smbios.board"), machine.get("rom.signature")};
}

std::vector<uint8_t> build_bios_rom(const RomIdentity& id) {
    RomImage rom;
    if (id.smbios) {
        const auto structures = table_structures(id);
        const auto [length, largest] = lay_out_table(rom, kSmbiosTable, structures);
        lay_out_entry_point(rom, length, largest, uint16_t(structures.size()));
    }
    std::string signature = id.signature.substr(0, 3);
    signature.resize(3, ' ');
    rom.put_platform_record(signature);
    return rom.take();
}

}  // namespace vnotebook
