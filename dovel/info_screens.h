// The read-only screens both modes share: the display of all fields, the command-line help
// and the menu's key help.
#pragma once

#include "dovel/session.h"

namespace dovel {

void show_all_fields(Session& s);
void show_command_help(Session& s);
void show_key_help(Session& s);

}  // namespace dovel
