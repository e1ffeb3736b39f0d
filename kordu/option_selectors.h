// One-byte options of the area: label routines that name a value, the selectors of menu
// pages 1 and 2 that show, ask for and store a value, and the TV-format board's branding and
// TV-format reset.
#pragma once

#include <cstdint>

#include "kordu/session.h"

namespace kordu {

void Keyboard_Type(pc::Pc& pc, int select);
void OS_Sku(pc::Pc& pc, int select);
void Channel_ID(pc::Pc& pc, int select);
void CvnLogo(pc::Pc& pc, int select);
void CvnSystem_Enclosure(pc::Pc& pc, int select);
void Project_Type(pc::Pc& pc, int select);
void PDselection(pc::Pc& pc, int select);

// A keyboard-type byte of 2 reads as 0; the correction is made in the working buffer only.
void correct_keyboard_type(Session& s);
// The Playdeck install value: bit 0 in C4h, the rest in C5h.
int playdeck_install(Session& s);

// The option selector of a menu page 2 key (K, O, C, L, W, J in either case); false when
// the key names no option.
bool select_option(Session& s, uint8_t key);
void select_playdeck(Session& s);
void select_branding(Session& s);
// Key 9 on the TV-format board.
void reset_tv_format(Session& s);

}  // namespace kordu
