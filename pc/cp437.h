// Code page 437, the character set of the text screen: what each cell byte looks like in
// Unicode, and a plain ASCII stand-in for terminals that cannot show it.
#pragma once

#include <cstddef>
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

// Console text as a text stream shows what the screen shows: the characters the teletype
// acts on (08h, 09h, 0Ah, 0Dh) kept, the bell left out (it is rung on its own), and every
// other byte as the glyph of its cell, 00h as a blank; glyphs in UTF-8, or as ASCII
// stand-ins where the reader cannot take UTF-8.
std::string stream_text(std::string_view console, bool utf8);
// How many bytes from the start stream_text keeps as they are.
size_t stream_run(std::string_view console);
// stream_text appended to shown.
void append_stream_text(std::string& shown, std::string_view console, bool utf8);

}  // namespace pc::cp437
