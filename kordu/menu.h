// The interactive mode: a menu of up to three pages (one on the TV-format board), one key
// per field editor, selector, product information or backup prompt.
#pragma once

#include <cstdint>

#include "kordu/session.h"

namespace kordu {

// Draws menu page `page` and returns the next key.
uint16_t RWmsg(Session& s, int page);
// Acts on one key of page `page`; may move to another page.
void RWmnu(Session& s, uint16_t ch, int& page);
// Runs the menu from page 1 with the model data loaded; only the program's end leaves it.
[[noreturn]] void run_menu(Session& s);

}  // namespace kordu
