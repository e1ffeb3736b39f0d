// One-byte options of the area: label routines that name a value, the selectors of menu
// pages 1 and 2 that show, ask for and store a value, and the TV-format board's branding and
// TV-format reset.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kordu/session.h"

namespace kordu {

struct Labels;  // the names of an option's values, for its selector only

// A one-byte option of menu page 2: its key, its byte, the values stored and its screen.
struct Option {
    char key;  // upper case; the menu takes either case
    uint8_t offset;
    uint8_t max;  // values 00h-max are stored, the rest refused
    const char* title;
    const Labels* labels;
    std::span<const std::string_view> list;
    bool designs;  // the wallpaper designs follow the list's first line
};

std::span<const Option> options();

// The selectors outside that table: Playdeck install on menu page 1 and, on the TV-format
// board, the branding, which takes the keyboard type's byte.
inline constexpr uint8_t kPlaydeckFlag = 0xC4;  // bit 0 of the value
inline constexpr uint8_t kPlaydeckRest = 0xC5;  // the value shifted right by one
inline constexpr uint8_t kBrandingOffset = 0xC6;
inline constexpr std::string_view kPlaydeckTitle = " Playdeck Install : [";
inline constexpr std::string_view kBrandingTitle = " Set Branding : [";

void Keyboard_Type(pc::Pc& pc, int select);
void OS_Sku(pc::Pc& pc, int select);
void Channel_ID(pc::Pc& pc, int select);
void CvnLogo(pc::Pc& pc, int select);
void CvnSystem_Enclosure(pc::Pc& pc, int select);
void Project_Type(pc::Pc& pc, int select);
void PDselection(pc::Pc& pc, int select);

// A keyboard-type byte of 2 reads as 0; the correction is made in the working buffer only.
void correct_keyboard_type(Session& s);
// The Playdeck install value, from its two bytes.
int playdeck_install(Session& s);

// The option selector of a menu page 2 key (K, O, C, L, W, J in either case); false when
// the key names no option.
bool select_option(Session& s, uint8_t key);
void select_playdeck(Session& s);
void select_branding(Session& s);
// Key 9 on the TV-format board.
void reset_tv_format(Session& s);

}  // namespace kordu
