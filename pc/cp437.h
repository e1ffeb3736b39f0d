// Code page 437, the character set of the text screen: what each cell byte looks like in
// Unicode, and a plain ASCII stand-in for terminals that cannot show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::cp437 {

// The glyph of byte b. 00h shows as a blank, as on the screen.
char32_t to_unicode(uint8_t b);

// The glyph of byte b encoded as UTF-8.
std::string_view to_utf8(uint8_t b);

// The cells' bytes as one UTF-8 string.
std::string to_utf8(std::string_view bytes);

// A printable ASCII character resembling the glyph of byte b.
char to_ascii(uint8_t b);

}  // namespace pc::cp437
