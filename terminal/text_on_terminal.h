// Whether the terminal takes code page 437's glyphs as UTF-8 or needs ASCII stand-ins.
#pragma once

namespace terminal {

// Takes the character encoding from the environment (LC_ALL, LC_CTYPE, LANG) and tells
// whether it is UTF-8.
bool locale_is_utf8();

}  // namespace terminal
