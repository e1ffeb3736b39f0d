// The low 1 MiB of the real machine as a DOS program sees it: the interrupt table and BIOS
// data area (0-4FFh), the extended BIOS data area up to A0000h, and the option ROMs and
// system BIOS at C0000h-FFFFFh, read from physical memory. Conventional memory between them
// belongs to the running kernel and is left zero: the program's heap lives there, and ends
// below the extended BIOS data area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace hardware {

inline constexpr uint32_t kBiosDataEnd = 0x500;
inline constexpr uint32_t kConventionalEnd = 0xA0000;
inline constexpr uint32_t kOptionRomBase = 0xC0000;

struct LowMemory {
    std::vector<uint8_t> bytes;  // kMemorySize bytes
    // The lowest address of the firmware's data below A0000h: the extended BIOS data area, or
    // an SMBIOS table placed below it (smbios_placement.h).
    uint32_t reserved = kConventionalEnd;

    // Lays the regions into the program's memory and ends its heap below them.
    void install(pc::Memory& memory) const;
};

// Reads the regions from a physical-memory file (/dev/mem, or an image of the first 1 MiB).
// The EBDA's start comes from the BIOS data area (its segment at 40Eh, the base memory size
// in KiB at 413h), the lower of the two that is plausible. HardwareDenied when the file cannot
// be read.
LowMemory load_low_memory(const std::string& path);

}  // namespace hardware
