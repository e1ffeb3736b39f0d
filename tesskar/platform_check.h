// The board check at start-up: the base board's product identifier from the SMBIOS tables
// in the BIOS ROM, against the supported-board list.
#pragma once

#include <optional>
#include <string>

#include "pc/pc.h"

namespace tesskar {

// The first four characters of the base board's product string (fewer when the string is
// shorter); nullopt when there is no entry point, no base board before the end-of-table
// structure, or the table leads outside the address space.
std::optional<std::string> board_identifier(const pc::Memory& memory);

bool is_supported_board(const std::string& identifier);

// Returns only on a supported board; otherwise prints the refusal and ends with status 1.
void check_platform(pc::Pc& pc);

}  // namespace tesskar
