// What the terminal description says about the terminal the program runs on.
#pragma once

#include <string>

namespace terminal {

// Whether a terminal description exists for $TERM for the terminal at fd (checked before
// curses is started, so a terminal curses cannot drive falls back to plain streams).
bool terminal_is_known(int fd);

// A string capability of the terminal curses has loaded; empty when it has none.
std::string capability(const char* name);

}  // namespace terminal
