// PCI configuration mechanism 1: a 32-bit address written to CF8h selects bus, device,
// function and register; CFCh then reads that register. The devices are the machine's `pci.*`
// properties; an absent device reads FFFFFFFFh.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/ports.h"
#include "vnotebook/device.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {

// A function's address as properties write it: "BB:DD.F", bus 00-FF, device 00-1F, function
// 0-7, two, two and one hex digits.
struct PciAddress {
    uint8_t bus = 0, device = 0, function = 0;

    static std::optional<PciAddress> parse(std::string_view text);
    std::string format() const;
    // Bits 23-8 of the configuration address that select this function.
    uint32_t function_bits() const;
};

// Two 16-bit IDs as properties write them: "VVVV:DDDD" (vendor:device, or subsystem vendor:
// subsystem ID); the register holds the first in its low word.
struct PciIds {
    uint16_t first = 0, second = 0;

    static std::optional<PciIds> parse(std::string_view text);
    std::string format() const;
    uint32_t register_value() const { return uint32_t{second} << 16 | first; }
};

// pci.BB:DD.F (IDs or none) and pci.BB:DD.F.subsystem.
std::span<const PropertyDeclaration> pci_config_properties();

class PciConfig final : public Device {
  public:
    static constexpr uint32_t kEnable = 0x80000000u;
    static constexpr uint8_t kIdRegister = 0x00;         // vendor ID low, device ID high
    static constexpr uint8_t kSubsystemRegister = 0x2C;  // subsystem vendor low, subsystem high

    // Reads the devices from the machine's properties once, at the start of a run; throws
    // BadInput for a malformed one.
    explicit PciConfig(const Machine& machine, uint16_t address_port = pc::ports::kPciAddress,
                       uint16_t data_port = pc::ports::kPciData)
        : PciConfig(machine.properties(), address_port, data_port) {}
    // The same from the machine's properties already read, by name.
    explicit PciConfig(const std::map<std::string, std::string>& properties,
                       uint16_t address_port = pc::ports::kPciAddress,
                       uint16_t data_port = pc::ports::kPciData);

    uint8_t read8(uint16_t) override { return kFloating8; }
    void write8(uint16_t, uint8_t) override {}
    uint32_t read32(uint16_t port) override;
    void write32(uint16_t port, uint32_t value) override;

  private:
    struct Function {
        uint32_t bits = 0;  // the address bits 23-8 that select it
        uint32_t id = 0;
        uint32_t subsystem = 0;  // 0 where none is declared
        bool present = false;    // IDs declared, not "none"
    };

    Function& function_at(uint32_t bits);
    uint32_t config_read() const;

    const uint16_t address_port_;
    const uint16_t data_port_;
    uint32_t address_ = 0;
    std::vector<Function> functions_;
};

}  // namespace vnotebook
