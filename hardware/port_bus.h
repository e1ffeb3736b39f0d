// The machine's I/O ports as the backend reaches them: 8-, 16- and 32-bit accesses by port
// number. The real bus is the Linux one (linux_ports.h); tests give a fake.
#pragma once

#include <cstdint>

namespace hardware {

class PortBus {
  public:
    virtual ~PortBus() = default;

    virtual uint8_t in8(uint16_t port) = 0;
    virtual uint16_t in16(uint16_t port) = 0;
    virtual uint32_t in32(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;
    virtual void out16(uint16_t port, uint16_t value) = 0;
    virtual void out32(uint16_t port, uint32_t value) = 0;
};

}  // namespace hardware
