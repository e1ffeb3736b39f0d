// How the program's text looks on a terminal: code page 437 as UTF-8 where the locale says
// the terminal takes it, as ASCII stand-ins elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

// Takes the character encoding from the environment (LC_ALL, LC_CTYPE, LANG) and tells
// whether it is UTF-8.
bool locale_is_utf8();

// Console text as it streams to the terminal: bytes of 80h and above as their glyphs, the
// bell left out (it is rung on its own).
std::string streamed_text(std::string_view console, bool utf8);

}  // namespace terminal
