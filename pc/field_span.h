// A named run of bytes of the product data area, as one tool's field table places it. Each
// tool lists its fields this way, so the area can be mapped field by field without the tools
// knowing of each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct FieldSpan {
    std::string name;
    uint8_t offset;
    uint16_t length;  // bytes, 1-256; offset + length does not pass the end of the area
    friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

// A screen label as a field name: without the line breaks, blanks, colons and bracket that
// lay it out ("          ASSET Tag     : [" is "ASSET Tag").
inline std::string field_name(std::string_view label) {
    constexpr std::string_view kLayout = "\n :[";
    const size_t first = label.find_first_not_of(kLayout);
    if (first == std::string_view::npos) return {};
    return std::string(label.substr(first, label.find_last_not_of(kLayout) - first + 1));
}

}  // namespace pc
