// The banner that heads every screen, the usage page and the two-page main menu.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace tesskar {

// What dispatch_menu_key tells the menu loop.
enum MenuResult : int { kShowPage1 = 0, kLeaveMenu = 1, kShowPage2 = 2, kPageDone = 8 };

void show_banner(pc::Pc& pc);
// Prepares the screen, prints the banner and the usage text, waits for one key.
void show_usage(pc::Pc& pc);
void show_menu_page(pc::Pc& pc, int page);
int dispatch_menu_key(pc::Pc& pc, uint16_t key);
// Runs the menu until ESC.
void run_menu(pc::Pc& pc);

}  // namespace tesskar
