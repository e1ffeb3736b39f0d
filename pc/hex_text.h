// Bytes as the tools print and store them in hexadecimal: two upper-case digits a byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {

inline void append_hex(std::string& out, std::span<const uint8_t> bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
}

inline void append_hex_byte(std::string& out, uint8_t byte) {
    append_hex(out, std::span(&byte, 1));
}

inline std::string hex_text(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    append_hex(out, bytes);
    return out;
}

inline std::string hex_byte(uint8_t byte) {
    return hex_text(std::span(&byte, 1));
}

}  // namespace pc
