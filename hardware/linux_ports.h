// The real I/O ports under Linux on x86: the process raises its I/O privilege level once
// (iopl 3, root only, refused under lockdown) and then uses the in/out instructions
// directly. /dev/port is not used: it moves single bytes only, and the 32-bit accesses of
// the PCI configuration mechanism must stay 32-bit.
#pragma once

#include <optional>
#include <string>

#include "hardware/port_bus.h"

namespace hardware {

class LinuxPorts final : public PortBus {
  public:
    // Raises the I/O privilege level; on failure, why not (nullopt on success).
    static std::optional<std::string> gain_access();

    uint8_t in8(uint16_t port) override;
    uint16_t in16(uint16_t port) override;
    uint32_t in32(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    void out16(uint16_t port, uint16_t value) override;
    void out32(uint16_t port, uint32_t value) override;
};

}  // namespace hardware
