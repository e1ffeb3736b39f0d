// The switches: one named by the first argument is checked, run on the loaded area and stored
// when it changed the area; none opens the interactive mode, and a switch with the wrong
// number of arguments shows the usage screen before it.
#pragma once

#include "kordu/session.h"

namespace kordu {

// The exit status of the switch; the interactive mode ends the program itself.
int run_command_line(Session& s, int argc, char** argv);

}  // namespace kordu
