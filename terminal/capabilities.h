// What the terminal description says about the terminal on standard output.
#pragma once

#include <string>

namespace terminal {

// Whether a terminal description exists for $TERM (checked before curses is started, so a
// terminal curses cannot drive falls back to plain streams).
bool terminal_is_known();

// A string capability of the terminal curses has loaded; empty when it has none.
std::string capability(const char* name);

}  // namespace terminal
