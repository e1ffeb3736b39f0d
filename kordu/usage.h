// The usage screen, shown by "/?", by a switch with the wrong argument count and by the
// menu's <0>.
#pragma once

#include "kordu/session.h"

namespace kordu {

// Shows the screen and waits for a key: ESC ends kordu with a failure; any other key loads
// the model data if it is not loaded yet and returns, for the menu to open at page 1.
void Helpmsg(Session& s);

}  // namespace kordu
