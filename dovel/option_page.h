// An option page: the current meaning of its byte, the choices it offers, and one key that
// sets the byte (or bytes) and stores the area.
#pragma once

#include "dovel/session.h"

namespace dovel {

void run_option_page(Session& s, const OptionPage& page);

}  // namespace dovel
