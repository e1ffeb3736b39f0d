// PCI configuration mechanism 1, as the tools read the configuration space.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

// The configuration address of REG (a dword offset) of bus:device.function, enable bit set.
constexpr uint32_t pci_config_address(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    return 0x80000000u + bus * 0x10000u + device * 0x800u + function * 0x100u + reg;
}

// Writes ADDRESS to CF8h as one 32-bit write, then reads 32 bits from CFCh; nothing else (no
// interrupt masking, no restoring of CF8h).
uint32_t pci_config_read(Pc& pc, uint32_t address);

uint32_t pci_config_read(Pc& pc, uint8_t bus, uint8_t device, uint8_t function, uint8_t reg);

}  // namespace pc
