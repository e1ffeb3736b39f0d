#include "vnotebook/properties.h"

#include <cctype>
#include <span>

#include "vnotebook/embedded_controller.h"
#include "vnotebook/fault_plan.h"
#include "vnotebook/firmware.h"
#include "vnotebook/machine.h"
#include "vnotebook/pci_config.h"

namespace vnotebook {
namespace {

bool is_hex_digit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Values are kept in machine.json, whose strings are Unicode: well-formed UTF-8 only (no
// overlong forms, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t n = 0;                        // continuation bytes
        unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else if (b >= 0x80) {
            return false;
        }
        if (n > s.size() - i - 1) return false;
        for (size_t k = 1; k <= n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
        }
        i += n + 1;
    }
    return true;
}

// --- canonical values -------------------------------------------------------------------

Canonical flag_value(std::string_view v) {
    for (std::string_view word : {"true", "false"})
        if (equal_ignoring_case(v, word)) return std::string(word);
    return std::nullopt;
}

// Text goes into ROM strings and fixed fields: no control characters.
Canonical text_value(std::string_view v) {
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    return std::string(v);
}

// A base-board string of the ROM's table: the table and the platform record share the top
// of segment F000h, so the strings are held to a length that always fits.
constexpr size_t kMaxSmbiosText = 64;

Canonical smbios_text_value(std::string_view v) {
    if (v.size() > kMaxSmbiosText) return std::nullopt;
    return text_value(v);
}

// The three bytes at FFFC0h: shorter text is padded with blanks.
Canonical signature_value(std::string_view v) {
    if (v.size() > 3 || !text_value(v)) return std::nullopt;
    std::string s(v);
    s.resize(3, ' ');
    return s;
}

// --- the registry -----------------------------------------------------------------------

// The identity the BIOS ROM is built from.
constexpr PropertyDeclaration kIdentity[] = {
    {"smbios.present", "true", "SMBIOS entry point and table in the BIOS ROM: true or false",
     flag_value},
    {"smbios.maker", "",
     "base board manufacturer (first string of the base-board structure), up to 64 bytes",
     smbios_text_value},
    {"smbios.board", "",
     "base board product (second string; tesskar checks its first four), up to 64 bytes",
     smbios_text_value},
    {"rom.signature", "   ", "platform signature at FFFC0h: up to 3 characters, blank-padded",
     signature_value},
};

std::span<const PropertyDeclaration> identity_properties() {
    return kIdentity;
}

// In listing order: identity, devices, the fault plan, then the firmware's modules.
using Module = std::span<const PropertyDeclaration> (*)();
constexpr Module kModules[] = {
    identity_properties,   pci_config_properties,   embedded_controller_properties,
    fault_plan_properties, area_service_properties, model_data_properties,
    asset_properties,
};

// The registry is the modules' tables themselves: a lookup copies no name, help or default.
template <typename Fn>
void for_each_spec(Fn&& fn) {
    for (Module module : kModules)
        for (const PropertyDeclaration& s : module()) fn(s);
}

Canonical key_of(const PropertyDeclaration& declared, std::string_view k) {
    if (declared.key) return declared.key(k);
    if (k != declared.name) return std::nullopt;
    return std::string(k);
}

struct Found {
    const PropertyDeclaration* declared;
    std::string key;
};

std::optional<Found> find(std::string_view key) {
    for (Module module : kModules)
        for (const PropertyDeclaration& s : module())
            if (auto k = key_of(s, key)) return Found{&s, std::move(*k)};
    return std::nullopt;
}

Found find_or_throw(std::string_view key) {
    if (auto f = find(key)) return std::move(*f);
    std::string names;
    for_each_spec([&](const PropertyDeclaration& s) {
        if (!names.empty()) names += ", ";
        names += s.name;
    });
    throw BadInput("unknown property \"" + std::string(key) + "\" (valid: " + names + ")");
}

// The canonical key and value of a property found, or BadInput naming them.
std::pair<std::string, std::string> check_found(Found f, std::string_view value) {
    auto v = valid_utf8(value) ? f.declared->value(value) : std::nullopt;
    if (!v)
        throw BadInput("bad value \"" + std::string(value) + "\" for " + f.key + " (" +
                       std::string(f.declared->help) + ")");
    return {std::move(f.key), std::move(*v)};
}

}  // namespace

std::optional<uint32_t> parse_hex(std::string_view text, uint32_t max) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (!is_hex_digit(c)) return std::nullopt;
        v = v * 16 +
            static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
        if (v > max) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

std::optional<HexNumber> HexNumber::parse(std::string_view text) {
    const auto v = parse_hex(text);
    if (!v) return std::nullopt;
    return HexNumber{*v};
}

std::string HexNumber::format() const {
    return format_hex(value);
}

std::string format_hex(uint32_t v, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0 || static_cast<int>(s.size()) < width);
    return s;
}

const std::vector<Property>& all_properties() {
    static const std::vector<Property> list = [] {
        std::vector<Property> out;
        for_each_spec([&](const PropertyDeclaration& s) {
            out.push_back({std::string(s.name), std::string(s.default_value), std::string(s.help),
                           s.key != nullptr});
        });
        return out;
    }();
    return list;
}

std::optional<std::string> canonical_key(std::string_view key) {
    if (auto f = find(key)) return std::move(f->key);
    return std::nullopt;
}

std::pair<std::string, std::string> check_property(std::string_view key, std::string_view value) {
    return check_found(find_or_throw(key), value);
}

std::string property_default(std::string_view key) {
    return std::string(find_or_throw(key).declared->default_value);
}

std::string PropertyValues::get(std::string_view key) const {
    Found f = find_or_throw(key);
    auto it = values_.find(f.key);
    return it != values_.end() ? it->second : std::string(f.declared->default_value);
}

void PropertyValues::set(std::string_view key, std::string_view value) {
    Found f = find_or_throw(key);
    const std::string_view default_value = f.declared->default_value;
    auto [k, v] = check_found(std::move(f), value);
    if (v == default_value)
        values_.erase(k);
    else
        values_.insert_or_assign(std::move(k), std::move(v));
}

namespace {

// Every single property with its default, made once: all() copies it whole rather than
// looking up each name again.
const std::map<std::string, std::string>& single_defaults() {
    static const std::map<std::string, std::string> defaults = [] {
        std::map<std::string, std::string> out;
        for_each_spec([&](const PropertyDeclaration& s) {
            if (!s.key) out.try_emplace(std::string(s.name), s.default_value);
        });
        return out;
    }();
    return defaults;
}

}  // namespace

std::map<std::string, std::string> PropertyValues::all() const {
    std::map<std::string, std::string> out = single_defaults();
    for (const auto& [key, value] : values_) out.insert_or_assign(key, value);
    return out;
}

}  // namespace vnotebook
