// The two field writers (text and hexadecimal), each an overtype editor on row 2 of a field
// page or, on the command line, a writer of the prepared edit buffer; and the hex digit check.
#pragma once

#include <cstdint>

#include "dovel/session.h"

namespace dovel {

inline constexpr int kHexDigit = 0;
inline constexpr int kHexEsc = 1;
inline constexpr int kHexOther = 99;

// 0 with the value in nibble for a hex digit, 1 for ESC, 99 otherwise (nibble untouched).
int hex_digit_value(char c, uint8_t& nibble);
// 0 when the first count characters of the edit buffer are hex digits; else prints the
// format message and returns 1.
[[nodiscard]] int check_hex_digits(Session& s, int count);

void edit_text_field(Session& s, uint8_t offset, uint8_t length);
void edit_hex_field(Session& s, uint8_t offset, int digits);

}  // namespace dovel
