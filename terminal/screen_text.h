// The last picture left behind on the terminal when a program ends: the screen's rows as
// lines of text, trailing blanks and trailing empty rows dropped.
#pragma once

#include <string>

#include "pc/screen.h"

namespace terminal {

// utf8: code page 437 as UTF-8; else as ASCII stand-ins. A NUL cell shows as a blank.
std::string screen_text(const pc::Screen& screen, bool utf8);

}  // namespace terminal
