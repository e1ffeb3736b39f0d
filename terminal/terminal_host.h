// The real-terminal front end: shows the 80x25 screen with ncurses and turns the terminal's
// keys into BIOS key codes.
#pragma once

#include <memory>
#include <string>

#include "pc/hardware.h"

namespace terminal {

// A host on the process's terminal, or nullptr when standard input is not one or the terminal
// cannot show the 80x25 screen (then why_not says why, naming TERM). When standard output is
// redirected, the screen is shown and keys are read on the controlling terminal (/dev/tty)
// while console text goes to standard output as plain text.
std::unique_ptr<pc::Host> open_terminal_host(std::string& why_not);

}  // namespace terminal
