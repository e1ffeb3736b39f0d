// A key script run on a terminal: nobody types, but somebody may be watching. Console text
// streams to the terminal like an ordinary command's until the program sets up its screen;
// at exit the screen's last picture is left on the terminal as text, and what the program
// wrote to standard error meanwhile follows it. Keys, waits and the standard streams are
// otherwise those of the scripted host it wraps.
#pragma once

#include <memory>

#include "pc/hardware.h"

namespace terminal {

// scripted: a host that takes its keys from a script and writes no console text itself.
std::unique_ptr<pc::Host> watched_on_terminal(std::unique_ptr<pc::Host> scripted);

}  // namespace terminal
