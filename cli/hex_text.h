// Bytes as two upper-case hexadecimal digits, appended to the text being built: the listings
// write hundreds of them, and a string of its own for each cost more than the rest of a listing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cli {

inline void append_hex2(std::string& out, uint8_t byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

inline std::string hex2(uint8_t byte) {
    std::string out;
    append_hex2(out, byte);
    return out;
}

// The bytes as one run of digits: "4142" for "AB".
inline std::string hex_digits(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    for (uint8_t b : bytes) append_hex2(out, b);
    return out;
}

}  // namespace cli
