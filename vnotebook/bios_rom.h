// The BIOS ROM as the firmware lays it out at F0000h-FFFFFh: the SMBIOS entry point and its
// structure table, and the platform record whose first three bytes are the platform
// signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vnotebook/machine.h"

namespace vnotebook {

struct RomIdentity {
    bool smbios = true;
    std::string maker;      // base board: first string
    std::string board;      // base board: second string, the product
    std::string signature;  // platform record, padded with blanks to three characters

    friend bool operator==(const RomIdentity&, const RomIdentity&) = default;
};

// smbios.present, smbios.maker, smbios.board, rom.signature of the machine.
RomIdentity rom_identity(const Machine& machine);

constexpr uint32_t kSmbiosEntry = 0xFE350;  // on a 16-byte boundary, as the standard asks
constexpr uint32_t kSmbiosTable = 0xFE380;
constexpr uint32_t kPlatformRecord = 0xFFFC0;
constexpr uint32_t kRomSize = 0x10000;
// All the firmware lays out lies from the entry point's page up; the ROM below is zeros, so
// the image leaves it out (a run lays the ROM out once, and 56 KiB of zeros cost pages).
constexpr uint32_t kRomImageBase = kSmbiosEntry / 0x1000 * 0x1000;

// The image of the ROM from kRomImageBase to its end at FFFFFh.
std::vector<uint8_t> build_bios_rom(const RomIdentity& id);

}  // namespace vnotebook
