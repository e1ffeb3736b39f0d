// What the board's port dispatch hands a port access to. A device claims the ports it was
// built with; 32-bit access reaches only devices that have 32-bit registers.
#pragma once

#include <cstdint>

namespace vnotebook {

class Device {
  public:
    static constexpr uint8_t kFloating8 = 0xFF;  // what an unclaimed port reads
    static constexpr uint32_t kFloating32 = 0xFFFFFFFFu;

    virtual ~Device() = default;

    virtual uint8_t read8(uint16_t port) = 0;
    virtual void write8(uint16_t port, uint8_t value) = 0;
    virtual uint32_t read32(uint16_t) { return kFloating32; }
    virtual void write32(uint16_t, uint32_t) {}
};

}  // namespace vnotebook
