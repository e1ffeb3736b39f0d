#include "vnotebook/pci_config.h"

#include <optional>
#include <string>
#include <string_view>

#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

constexpr std::string_view kPrefix = "pci.";
constexpr std::string_view kSubsystemSuffix = ".subsystem";
constexpr uint32_t kFunctionBits = 0x00FFFF00u;

// "BB:DD.F" as the address bits of that function.
std::optional<uint32_t> function_key(std::string_view bdf) {
    if (bdf.size() != 7 || bdf[2] != ':' || bdf[5] != '.') return std::nullopt;
    auto bus = parse_hex(bdf.substr(0, 2), 0xFF);
    auto dev = parse_hex(bdf.substr(3, 2), 0x1F);
    auto fn = parse_hex(bdf.substr(6, 1), 0x7);
    if (!bus || !dev || !fn) return std::nullopt;
    return *bus << 16 | *dev << 11 | *fn << 8;
}

// "VVVV:DDDD" as a register value, low word first; "none" as absent.
std::optional<uint32_t> id_pair(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto lo = parse_hex(text.substr(0, colon), 0xFFFF);
    auto hi = parse_hex(text.substr(colon + 1), 0xFFFF);
    if (!lo || !hi) return std::nullopt;
    return *hi << 16 | *lo;
}

[[noreturn]] void bad(const std::string& key, const std::string& value) {
    throw BadInput(key + ": bad value '" + value + "' (VVVV:DDDD or none)");
}

}  // namespace

PciConfig::PciConfig(const Machine& machine, uint16_t address_port, uint16_t data_port)
    : address_port_(address_port), data_port_(data_port) {
    std::map<uint32_t, std::optional<uint32_t>> ids, subsystems;
    for (const auto& [key, value] : machine.properties()) {
        std::string_view name = key;
        if (!name.starts_with(kPrefix)) continue;
        name.remove_prefix(kPrefix.size());
        const bool subsystem = name.ends_with(kSubsystemSuffix);
        if (subsystem) name.remove_suffix(kSubsystemSuffix.size());
        const auto fn = function_key(name);
        if (!fn) throw BadInput(key + ": not a device address (pci.BB:DD.F)");
        std::optional<uint32_t> v;
        if (value != "none") {
            v = id_pair(value);
            if (!v) bad(key, value);
        }
        (subsystem ? subsystems : ids)[*fn] = v;
    }
    for (const auto& [fn, id] : ids) {
        if (!id) continue;
        auto sub = subsystems.find(fn);
        functions_[fn] = {*id, sub != subsystems.end() && sub->second ? *sub->second : 0};
    }
}

uint32_t PciConfig::read32(uint16_t port) {
    if (port == address_port_) return address_;
    if (port == data_port_) return config_read();
    return kFloating32;
}

void PciConfig::write32(uint16_t port, uint32_t value) {
    if (port == address_port_) address_ = value;
}

uint32_t PciConfig::config_read() const {
    if (!(address_ & kEnable)) return kFloating32;
    auto it = functions_.find(address_ & kFunctionBits);
    if (it == functions_.end()) return kFloating32;
    switch (address_ & 0xFC) {
        case kIdRegister: return it->second.id;
        case kSubsystemRegister: return it->second.subsystem;
        default: return 0;
    }
}

}  // namespace vnotebook
