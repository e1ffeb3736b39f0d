// The interactive mode: a menu of up to three pages (one on the TV-format board), one key
// per field editor, selector, product information or backup prompt.
#pragma once

#include <cstdint>
#include <span>

#include "kordu/session.h"

namespace kordu {

// What the editor shows below the field: nothing, the model ID format, the LOC# notes.
enum class Trailer { none, model_id, loc };

// A field of the area that a menu key shows and lets the user overtype.
struct FieldEditor {
    int page;
    char key;
    const char* title;
    uint8_t offset;
    int bytes;
    int type;  // input dialog kind
    Trailer trailer = Trailer::none;
    bool resets_tv = false;  // on the TV-format board a store is followed by a TV-format reset
};

// The field editors of every page, in menu order.
std::span<const FieldEditor> field_editors();

// Draws menu page `page` and returns the next key.
uint16_t RWmsg(Session& s, int page);
// Acts on one key of page `page`; may move to another page.
void RWmnu(Session& s, uint16_t ch, int& page);
// Runs the menu from page 1 with the model data loaded; only the program's end leaves it.
[[noreturn]] void run_menu(Session& s);

}  // namespace kordu
