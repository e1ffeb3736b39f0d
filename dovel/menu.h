// The interactive menu: the edition's menu lines for the model flags, one key, its page.
#pragma once

#include "dovel/session.h"

namespace dovel {

[[noreturn]] void run_menu(Session& s);

}  // namespace dovel
