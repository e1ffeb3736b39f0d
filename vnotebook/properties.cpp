#include "vnotebook/properties.h"

#include <cctype>
#include <functional>
#include <span>

#include "vnotebook/firmware.h"
#include "vnotebook/machine.h"

namespace vnotebook {
namespace {

using Canonical = std::optional<std::string>;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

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
    std::string s = upper(v);
    if (s == "TRUE") return "true";
    if (s == "FALSE") return "false";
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

Canonical id_pair(std::string_view v) {
    size_t colon = v.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto hi = parse_hex(v.substr(0, colon), 0xFFFF);
    auto lo = parse_hex(v.substr(colon + 1), 0xFFFF);
    if (!hi || !lo) return std::nullopt;
    return format_hex(*hi, 4) + ":" + format_hex(*lo, 4);
}

Canonical pci_device_value(std::string_view v) {
    if (upper(v) == "NONE") return "none";
    return id_pair(v);
}

Canonical count_value(std::string_view v) {
    auto n = parse_hex(v);
    if (!n) return std::nullopt;
    return format_hex(*n);
}

// none | no-answer | late=N | resend=N | status=XX | stick=OFF
Canonical ec_fault_value(std::string_view v) {
    std::string s = upper(v);
    if (s == "NONE") return "none";
    if (s == "NO-ANSWER") return "no-answer";
    struct Mode {
        std::string_view name;
        uint32_t max;
        int width;
    };
    static constexpr Mode kModes[] = {{"late", 0xFFFFFFFF, 1},
                                      {"resend", 0xFFFFFFFF, 1},
                                      {"status", 0xFF, 2},
                                      {"stick", 0xFF, 2}};
    size_t eq = v.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name = upper(v.substr(0, eq));
    for (const Mode& m : kModes) {
        if (name != upper(m.name)) continue;
        auto n = parse_hex(v.substr(eq + 1), m.max);
        if (!n) return std::nullopt;
        return std::string(m.name) + "=" + format_hex(*n, m.width);
    }
    return std::nullopt;
}

// none | AH | AH/N (N >= 1: only the first N requests of a run fail)
Canonical failure_value(std::string_view v) {
    if (upper(v) == "NONE") return "none";
    size_t slash = v.find('/');
    auto ah = parse_hex(v.substr(0, slash), 0xFF);
    if (!ah) return std::nullopt;
    if (slash == std::string_view::npos) return format_hex(*ah, 2);
    auto n = parse_hex(v.substr(slash + 1));
    if (!n || *n == 0) return std::nullopt;
    return format_hex(*ah, 2) + "/" + format_hex(*n);
}

// --- canonical keys ---------------------------------------------------------------------

Canonical exact_key(std::string_view key, std::string_view name) {
    if (key != name) return std::nullopt;
    return std::string(key);
}

// "BB:DD.F": bus 00-FF, device 00-1F, function 0-7.
Canonical pci_address(std::string_view a) {
    if (a.size() != 7 || a[2] != ':' || a[5] != '.') return std::nullopt;
    for (size_t i : {0u, 1u, 3u, 4u, 6u})
        if (!is_hex_digit(a[i])) return std::nullopt;
    auto dev = parse_hex(a.substr(3, 2), 0x1F);
    auto fn = parse_hex(a.substr(6, 1), 7);
    if (!dev || !fn) return std::nullopt;
    return upper(a);
}

constexpr std::string_view kPci = "pci.";
constexpr std::string_view kSubsystem = ".subsystem";

Canonical pci_device_key(std::string_view key) {
    if (!key.starts_with(kPci)) return std::nullopt;
    auto a = pci_address(key.substr(kPci.size()));
    if (!a) return std::nullopt;
    return std::string(kPci) + *a;
}

Canonical pci_subsystem_key(std::string_view key) {
    if (!key.starts_with(kPci) || !key.ends_with(kSubsystem)) return std::nullopt;
    auto a = pci_address(key.substr(kPci.size(), key.size() - kPci.size() - kSubsystem.size()));
    if (!a) return std::nullopt;
    return std::string(kPci) + *a + std::string(kSubsystem);
}

// fail.REQ: the function in hex, then its selector after a dot where it has several.
Canonical failure_key(std::string_view key) {
    constexpr std::string_view kFail = "fail.";
    if (!key.starts_with(kFail) || key.size() == kFail.size()) return std::nullopt;
    for (char c : key.substr(kFail.size()))
        if (!is_hex_digit(c) && c != '.') return std::nullopt;
    return std::string(kFail) + upper(key.substr(kFail.size()));
}

// --- the registry -----------------------------------------------------------------------

struct Entry {
    Property property;
    std::function<Canonical(std::string_view)> key;
    std::function<Canonical(std::string_view)> value;
};

struct CoreRow {
    std::string_view name;
    std::string_view default_value;
    std::string_view help;
    Canonical (*key)(std::string_view);  // nullptr: the name itself
    Canonical (*value)(std::string_view);
};

constexpr CoreRow kCore[] = {
    {"smbios.present", "true", "SMBIOS entry point and table in the BIOS ROM: true or false",
     nullptr, flag_value},
    {"smbios.maker", "",
     "base board manufacturer (first string of the base-board structure), up to 64 bytes", nullptr,
     smbios_text_value},
    {"smbios.board", "",
     "base board product (second string; tesskar checks its first four), up to 64 bytes", nullptr,
     smbios_text_value},
    {"rom.signature", "   ", "platform signature at FFFC0h: up to 3 characters, blank-padded",
     nullptr, signature_value},
    {"pci.BB:DD.F", "none", "PCI device at bus:device.function: VVVV:DDDD (vendor:device) or none",
     pci_device_key, pci_device_value},
    {"pci.BB:DD.F.subsystem", "0000:0000",
     "PCI subsystem at register 2Ch: VVVV:SSSS (subsystem vendor:subsystem ID)", pci_subsystem_key,
     id_pair},
    {"ec.fault", "none",
     "embedded controller fault: none, no-answer, late=N (answer after N polls), resend=N "
     "(first N writes answer FEh), status=XX (writes answer XX), stick=OFF (writes at OFF lost)",
     nullptr, ec_fault_value},
    {"ec.latency", "2", "status-port polls before the embedded controller's answer is ready",
     nullptr, count_value},
    {"fail.*", "none",
     "fail.REQ=AH or AH/N: request REQ (5F01, 9610.0098, E845.1, ...) answers with carry set "
     "and AH (only the first N times in a run); none: no failure",
     failure_key, failure_value},
};

void add_module(std::vector<Entry>& out, std::span<const PropertySpec> specs) {
    for (const PropertySpec& s : specs) {
        std::string name(s.name);
        bool family = name.ends_with('*');
        std::string prefix = family ? name.substr(0, name.size() - 1) : name;
        auto valid = s.valid;
        out.push_back({{name, std::string(s.default_value), std::string(s.help), family},
                       [family, prefix](std::string_view k) -> Canonical {
                           bool owned = family ? k.starts_with(prefix) && k.size() > prefix.size()
                                               : k == prefix;
                           if (!owned) return std::nullopt;
                           return std::string(k);
                       },
                       [valid](std::string_view v) -> Canonical {
                           if (valid && !valid(v)) return std::nullopt;
                           return std::string(v);
                       }});
    }
}

const std::vector<Entry>& registry() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        for (const CoreRow& r : kCore) {
            std::string name(r.name);
            auto key = r.key;
            out.push_back(
                {{name, std::string(r.default_value), std::string(r.help), key != nullptr},
                 [key, name](std::string_view k) { return key ? key(k) : exact_key(k, name); },
                 r.value});
        }
        add_module(out, area_service_properties());
        add_module(out, model_data_properties());
        add_module(out, asset_properties());
        return out;
    }();
    return entries;
}

struct Found {
    const Entry* entry;
    std::string key;
};

std::optional<Found> find(std::string_view key) {
    for (const Entry& e : registry())
        if (auto k = e.key(key)) return Found{&e, *k};
    return std::nullopt;
}

Found find_or_throw(std::string_view key) {
    if (auto f = find(key)) return *f;
    std::string names;
    for (const Entry& e : registry()) names += (names.empty() ? "" : ", ") + e.property.name;
    throw BadInput("unknown property \"" + std::string(key) + "\" (valid: " + names + ")");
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
        for (const Entry& e : registry()) out.push_back(e.property);
        return out;
    }();
    return list;
}

std::optional<std::string> canonical_key(std::string_view key) {
    if (auto f = find(key)) return f->key;
    return std::nullopt;
}

std::pair<std::string, std::string> check_property(std::string_view key, std::string_view value) {
    Found f = find_or_throw(key);
    auto v = valid_utf8(value) ? f.entry->value(value) : std::nullopt;
    if (!v)
        throw BadInput("bad value \"" + std::string(value) + "\" for " + f.key + " (" +
                       f.entry->property.help + ")");
    return {f.key, *v};
}

std::string property_default(std::string_view key) {
    return find_or_throw(key).entry->property.default_value;
}

std::string PropertyValues::get(std::string_view key) const {
    Found f = find_or_throw(key);
    auto it = values_.find(f.key);
    return it != values_.end() ? it->second : f.entry->property.default_value;
}

void PropertyValues::set(std::string_view key, std::string_view value) {
    auto [k, v] = check_property(key, value);
    if (v == property_default(k))
        values_.erase(k);
    else
        values_[k] = v;
}

std::map<std::string, std::string> PropertyValues::all() const {
    std::map<std::string, std::string> out = values_;
    for (const Property& p : all_properties())
        if (!p.family) out.emplace(p.name, p.default_value);
    return out;
}

}  // namespace vnotebook
