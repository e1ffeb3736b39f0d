// The real-terminal front end: shows the 80x25 screen with ncurses and turns the terminal's
// keys into BIOS key codes.
#pragma once

#include <memory>

#include "pc/hardware.h"

namespace terminal {

// A host on the process's terminal, or nullptr when standard input or output is not one.
std::unique_ptr<pc::Host> open_terminal_host();

}  // namespace terminal
