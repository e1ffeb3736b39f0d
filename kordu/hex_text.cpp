/*
 * Converts typed hex digits to numbers, refusing bad text instead of stopping at it.
 */
#include "kordu/hex_text.h"

namespace kordu {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<uint32_t> parse_hex(std::string_view text, uint32_t max) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty()) return {};
    uint32_t value = 0;
    for (char c : text) {
        int d = hex_digit(c);
        if (d < 0) return {};
        value = value * 16 + static_cast<uint32_t>(d);
        // Testing after each digit keeps value small: with max FFh a step reaches at most 255 * 16
        // + 15.
        if (value > max) return {};
    }
    return value;
}

}  // namespace kordu
