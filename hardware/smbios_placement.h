// SMBIOS within a DOS program's reach. A firmware may keep its SMBIOS 2 entry point in
// F0000h-FFFFFh but the table above 1 MiB (a large one, or where physical memory reads are
// refused); the kernel exports both in /sys/firmware/dmi/tables. The table is then placed just
// below the firmware's data in low memory and the entry point pointed at it, checksums made
// right, so the tools' search of F0000h-FFFFFh finds a whole table. An SMBIOS 3 entry point
// ("_SM3_") alone, or none, is left as the machine has it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hardware/low_memory.h"

namespace hardware {

inline constexpr uint32_t kEntryPointMax = 0x20;       // an SMBIOS 2 entry point's length
inline constexpr uint32_t kTableMax = 0xFFFF;          // its table's length field is 16-bit
inline constexpr uint32_t kLowestPlacement = 0x20000;  // leave the heap room below a table

// The address of the valid SMBIOS 2 entry point in F0000h-FFFFFh (16-byte aligned, anchors
// and both checksums right), if there is one.
std::optional<uint32_t> find_entry_point(std::span<const uint8_t> low);

// Places table (the kernel's copy) for the entry point found in low, when that entry point's
// table lies beyond 1 MiB and entry (the kernel's copy of it) names the same table of the
// same length. Returns the address the table now has, or nullopt when nothing was moved.
std::optional<uint32_t> place_smbios_table(LowMemory& low, std::span<const uint8_t> entry,
                                           std::span<const uint8_t> table);

}  // namespace hardware
