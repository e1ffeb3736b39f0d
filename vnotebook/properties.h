// The registry of machine properties: the identity table merged with the tables the devices
// and firmware service modules declare beside their code. A property is one name or a family
// of names; every value set is checked here and kept in its canonical form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text.h"
#include "vnotebook/machine.h"

namespace vnotebook {

// The canonical text of a key or value, or nullopt for one the property refuses.
using Canonical = std::optional<std::string>;

// A property as its device or service declares it. A property with a grammar has one typed
// value T (static std::optional<T> parse(text), std::string format() const); its canonical
// form is canonical<T>: parsed, then formatted.
struct PropertyDeclaration {
    std::string_view name;  // as listed; a family names its pattern ("pci.BB:DD.F")
    std::string_view default_value;
    std::string_view help;
    Canonical (*value)(std::string_view value);
    Canonical (*key)(std::string_view key) = nullptr;  // a family's member keys; nullptr: name
};

template <typename T>
Canonical canonical(std::string_view text) {
    const std::optional<T> v = T::parse(text);
    if (!v) return std::nullopt;
    return v->format();
}

// A count or number property: hexadecimal, kept without 0x and leading zeros.
struct HexNumber {
    uint32_t value = 0;

    static std::optional<HexNumber> parse(std::string_view text);
    std::string format() const;
};

// A value the property keeps as given, once valid says it may.
template <bool (*valid)(std::string_view)>
Canonical as_given(std::string_view text) {
    if (!valid(text)) return std::nullopt;
    return std::string(text);
}

struct Property {
    std::string name;  // as listed: "smbios.board", "pci.BB:DD.F", "fail.*"
    std::string default_value;
    std::string help;
    bool family = false;  // name stands for many keys
};

// Every property, core ones first, then the modules' in module order.
const std::vector<Property>& all_properties();

// The canonical form of key (hex parts upper case), or nullopt when no property owns it.
std::optional<std::string> canonical_key(std::string_view key);

// The canonical key and the canonical value; throws BadInput naming the key (and, for an
// unknown key, listing the valid ones) or the value.
std::pair<std::string, std::string> check_property(std::string_view key, std::string_view value);

// The default of key, already canonical; throws BadInput for an unknown key.
std::string property_default(std::string_view key);

// The typed value of a property among properties as Machine::properties() gives them (a key
// left out has its default). A machine keeps only values the registry took, so BadInput here
// names a value that reached it some other way.
template <typename T>
T property_value(const std::map<std::string, std::string>& properties, std::string_view key) {
    const auto it = properties.find(std::string(key));
    const std::string text = it != properties.end() ? it->second : property_default(key);
    const std::optional<T> v = T::parse(text);
    if (!v) throw BadInput(std::string(key) + ": bad value '" + text + "'");
    return *v;
}

// Property values as a machine keeps them: only those that differ from their defaults, keys
// and values canonical.
class PropertyValues {
  public:
    // The value of key, its default when unset; BadInput for an unknown key.
    std::string get(std::string_view key) const;
    // Validates (BadInput) and stores; a value equal to the default is dropped.
    void set(std::string_view key, std::string_view value);
    // Every single property with its value, then every member of a family that is set.
    std::map<std::string, std::string> all() const;
    const std::map<std::string, std::string>& changed() const { return values_; }

  private:
    std::map<std::string, std::string> values_;
};

// The properties of a map whose keys begin with prefix (a family's members), in key order.
struct PropertyRange {
    std::map<std::string, std::string>::const_iterator first, last;
    auto begin() const { return first; }
    auto end() const { return last; }
};
inline PropertyRange with_prefix(const std::map<std::string, std::string>& properties,
                                 std::string_view prefix) {
    auto first = properties.lower_bound(std::string(prefix));
    auto last = first;
    while (last != properties.end() && last->first.starts_with(prefix)) ++last;
    return {first, last};
}

// A hexadecimal number as users and properties write it: digits with or without 0x, either
// case, at most max. nullopt for anything else.
std::optional<uint32_t> parse_hex(std::string_view text, uint32_t max = 0xFFFFFFFFu);

// Property words are compared without their case: "NONE" is "none".
using pc::equal_ignoring_case;

// v as properties keep it: upper-case hex digits without 0x, zero-padded to width.
std::string format_hex(uint32_t v, int width = 1);

}  // namespace vnotebook
