// A person at a terminal that cannot show the 80x25 screen (TERM not set, unknown, or dumb):
// text still streams as it would to any terminal, but a key wait would leave them in front
// of a screen they cannot see, so the program ends there with one line saying why.
#pragma once

#include <memory>
#include <string>

#include "pc/hardware.h"

namespace terminal {

// The status of a run refused at its first key wait.
constexpr int kUnfitTerminalStatus = 2;

// host: the host the run would have without a terminal; why: the line naming TERM.
std::unique_ptr<pc::Host> keys_refused(std::unique_ptr<pc::Host> host, std::string why);

}  // namespace terminal
