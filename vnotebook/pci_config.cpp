/*
 * Turns pci.* property text into a table of PCI functions and answers configuration reads from it.
 * The property declarations and the constructor share the same key and ID parsers, so what a
 * machine may store and what a run reads follow one syntax. During a run, a 32-bit write to the
 * address port only latches the value, and a read of the data port looks up the function and
 * register it selects, so the address must be written first. A disabled address or an undeclared
 * function reads as floating.
 */
#include "vnotebook/pci_config.h"

#include <algorithm>
#include <cctype>

namespace vnotebook {

namespace {

constexpr std::string_view kPrefix = "pci.";
constexpr std::string_view kSubsystemSuffix = ".subsystem";
constexpr uint32_t kFunctionBits = 0x00FFFF00u;

// A pci.* key: the function it names, and whether it is the subsystem member.
struct PciKey {
    PciAddress address;
    bool subsystem = false;

    // The suffix is cut off before the address is parsed, because PciAddress::parse takes exactly
    // seven characters: "pci.01:05.0.subsystem" leaves "01:05.0" with subsystem true, while a
    // different tail is refused.
    static std::optional<PciKey> parse(std::string_view key) {
        if (!key.starts_with(kPrefix)) return std::nullopt;
        key.remove_prefix(kPrefix.size());
        const bool subsystem = key.ends_with(kSubsystemSuffix);
        if (subsystem) key.remove_suffix(kSubsystemSuffix.size());
        const auto address = PciAddress::parse(key);
        if (!address) return std::nullopt;
        return PciKey{*address, subsystem};
    }
    std::string format() const {
        return std::string(kPrefix) + address.format() +
               std::string(subsystem ? kSubsystemSuffix : "");
    }
};

// Each instance accepts one kind of key, so a subsystem key cannot match the device declaration.
// Formatting the parsed key again gives one spelling: "pci.0a:1f.0" becomes "pci.0A:1F.0".
template <bool subsystem>
Canonical key_of(std::string_view key) {
    const auto k = PciKey::parse(key);
    if (!k || k->subsystem != subsystem) return std::nullopt;
    return k->format();
}

// A device's IDs, or "none" where no device answers.
std::optional<std::optional<PciIds>> device_ids(std::string_view text) {
    // The outer optional is empty for malformed text, the inner one for a valid "none"; callers
    // have to test them in that order.
    if (equal_ignoring_case(text, "none")) return std::optional<PciIds>{};
    const auto ids = PciIds::parse(text);
    if (!ids) return std::nullopt;
    return ids;
}

Canonical device_value(std::string_view text) {
    const auto ids = device_ids(text);
    if (!ids) return std::nullopt;
    return *ids ? (*ids)->format() : "none";
}

constexpr PropertyDeclaration kProperties[] = {
    {"pci.BB:DD.F", "none", "PCI device at bus:device.function: VVVV:DDDD (vendor:device) or none",
     device_value, key_of<false>},
    {"pci.BB:DD.F.subsystem", "0000:0000",
     "PCI subsystem at register 2Ch: VVVV:SSSS (subsystem vendor:subsystem ID)", canonical<PciIds>,
     key_of<true>},
};

bool hex_digits(std::string_view text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::optional<PciAddress> PciAddress::parse(std::string_view text) {
    if (text.size() != 7 || text[2] != ':' || text[5] != '.') return std::nullopt;
    const std::string_view bus = text.substr(0, 2), device = text.substr(3, 2),
                           function = text.substr(6, 1);
    if (!hex_digits(bus) || !hex_digits(device) || !hex_digits(function)) return std::nullopt;
    const auto b = parse_hex(bus, 0xFF), d = parse_hex(device, 0x1F), f = parse_hex(function, 7);
    if (!b || !d || !f) return std::nullopt;
    return PciAddress{static_cast<uint8_t>(*b), static_cast<uint8_t>(*d), static_cast<uint8_t>(*f)};
}

std::string PciAddress::format() const {
    return format_hex(bus, 2) + ":" + format_hex(device, 2) + "." + format_hex(function);
}

uint32_t PciAddress::function_bits() const {
    // For 01:05.0 this gives 010000h | 2800h = 012800h, the same bits config_read() masks out of
    // the latched address.
    return uint32_t{bus} << 16 | uint32_t{device} << 11 | uint32_t{function} << 8;
}

std::optional<PciIds> PciIds::parse(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // parse_hex takes short and 0x-prefixed numbers, so "0x10DE:407" is accepted and format()
    // writes it as "10DE:0407". A second colon fails as a non-hex character.
    const auto first = parse_hex(text.substr(0, colon), 0xFFFF);
    const auto second = parse_hex(text.substr(colon + 1), 0xFFFF);
    if (!first || !second) return std::nullopt;
    return PciIds{static_cast<uint16_t>(*first), static_cast<uint16_t>(*second)};
}

std::string PciIds::format() const {
    return format_hex(first, 4) + ":" + format_hex(second, 4);
}

std::span<const PropertyDeclaration> pci_config_properties() {
    return kProperties;
}

// The few functions a machine declares are kept in one vector, searched in turn: a board is
// made for every run, and a map's node for each function cost more than the searches.
PciConfig::PciConfig(const std::map<std::string, std::string>& properties, uint16_t address_port,
                     uint16_t data_port)
    : address_port_(address_port), data_port_(data_port) {
    for (const auto& [key, value] : with_prefix(properties, kPrefix)) {
        const auto k = PciKey::parse(key);
        if (!k) throw BadInput(key + ": not a device address (pci.BB:DD.F)");
        const auto v = device_ids(value);
        if (!v) throw BadInput(key + ": bad value '" + value + "' (VVVV:DDDD or none)");
        // IDs and subsystem come from separate keys, so whichever is read first creates the entry
        // and the other completes it. Only the device key decides present.
        Function& f = function_at(k->address.function_bits());
        (k->subsystem ? f.subsystem : f.id) = *v ? (*v)->register_value() : 0;
        if (!k->subsystem) f.present = v->has_value();
    }
    // A subsystem without a device, or a device set to none, must not answer. Dropping such
    // entries here spares config_read() a check of present.
    std::erase_if(functions_, [](const Function& f) { return !f.present; });
}

PciConfig::Function& PciConfig::function_at(uint32_t bits) {
    const auto it = std::ranges::find(functions_, bits, &Function::bits);
    // The reference points into the vector, so it holds only until a later call adds an entry.
    return it != functions_.end() ? *it : functions_.emplace_back(Function{.bits = bits});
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
    const auto it = std::ranges::find(functions_, address_ & kFunctionBits, &Function::bits);
    if (it == functions_.end()) return kFloating32;
    // The low two address bits are ignored, which selects whole 32-bit registers: 8001282Ch means
    // function 01:05.0, register 2Ch.
    switch (address_ & 0xFC) {
        case kIdRegister: return it->id;
        case kSubsystemRegister: return it->subsystem;
        // A function that exists reads 0 in its other registers, which keeps it distinct from an
        // absent one.
        default: return 0;
    }
}

}  // namespace vnotebook
