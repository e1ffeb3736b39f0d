// The I/O ports of the PC that the tools drive, the virtual notebook's devices answer and the
// real-hardware backend watches, named once for all of them.
#pragma once

#include <cstdint>

namespace pc::ports {

constexpr uint16_t kTimerChannel2 = 0x42;    // interval timer channel 2, the speaker's
constexpr uint16_t kTimerControl = 0x43;     // interval timer mode register
constexpr uint16_t kSystemControl = 0x61;    // timer 2 gate, speaker data, timer 2 output
constexpr uint16_t kEcData = 0x62;           // embedded controller data
constexpr uint16_t kKeyboardCommand = 0x64;  // keyboard controller command and status
constexpr uint16_t kEcCommand = 0x66;        // embedded controller command and status
constexpr uint16_t kDelay = 0xED;            // unclaimed: a write only takes one bus cycle
constexpr uint16_t kPciAddress = 0xCF8;      // PCI configuration mechanism 1 address
constexpr uint16_t kPciData = 0xCFC;         // and the dword it selects
constexpr uint16_t kSmiCommand = 0xB2;       // a write enters system-management mode

}  // namespace pc::ports
