// The field editors of the main menu: each shows one field of the product data area between
// brackets, lets the user overtype it in the screen cells, and writes back what changed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/pc.h"

namespace tesskar {

enum class Kind {
    text,       // one byte per cell, as its character
    hex,        // two hex digits per byte, several bytes
    hex_byte,   // one byte as two hex digits, rewritten whenever a cell changed
    keyboard,   // one digit standing for a keyboard letter
    digit,      // one digit, stored as its value
    channel,    // one digit, stored as its value AND 0Fh, a blank being 0
    wallpaper,  // two decimal digits, a blank being 0
};

enum class ChangeFlag { none, platform, model, fixed_fc };

enum class Selections { none, keyboard, media, project_rev, os_sku, wallpaper, channel };

struct FieldPage {
    char key;  // the menu key, upper case
    int line_feeds;
    std::string_view label;
    uint8_t offset = 0;  // the notebook model page takes offset and length from the layout
    uint8_t bytes = 0;
    Kind kind = Kind::text;
    std::string_view closing = "]\n";
    std::string_view length_text = {};  // empty: the length in bytes, then " bytes"
    char lowest = 0;                    // digit keys accepted by the one-digit kinds
    char highest = 0;
    Selections selections = Selections::none;
    ChangeFlag flag = ChangeFlag::platform;
    int message_row = 10;  // from the field's first cell
    int message_column = -22;
};

std::span<const FieldPage> field_pages();

// The page of that menu key ('L' included); returns when the page is closed.
void open_field_page(pc::Pc& pc, char key);

// The cells a page edits for a field of that kind and length.
int field_cells(Kind kind, int bytes);

}  // namespace tesskar
