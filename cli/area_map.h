// Maps of the product data area: which field of which tool's table each byte belongs to,
// drawn as a 16x16 grid with a key letter per field (and colours, for a terminal) or as an
// SVG picture. The tables come from the tools themselves (their field_map()).
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "pc/field_span.h"
#include "vnotebook/machine.h"

namespace cli {

struct ToolFields {
    std::string tool;
    std::vector<pc::FieldSpan> fields;
};

struct FieldOwner {
    std::string tool, field;
};

// Every field of every table that holds the byte, in table order.
std::vector<FieldOwner> fields_at(std::span<const ToolFields> tools, uint8_t offset);

struct MapKey {
    char key;
    std::string text;  // what the key stands for, as the legend says it
};

struct AreaMap {
    std::string title;
    std::vector<MapKey> keys;
    std::array<int, 256> owner;  // index into keys, or kNoField
    std::string no_field;        // the legend's words for a byte of no field
    static constexpr int kNoField = -1;
};

// One tool's fields, a key each; a byte held by several shows the first of them.
AreaMap map_of_tool(const ToolFields& tool);
// Where the tools' tables overlap: a key for each set of tables that hold the same bytes.
AreaMap map_of_overlap(std::span<const ToolFields> tools);

// Offset rows of hex bytes and key letters, then the legend; ANSI colours when colour is set.
std::string render_text(const AreaMap& map, const vnotebook::Area& area, bool colour);
// The same picture as an SVG document: one rect of class "byte" per byte.
std::string render_svg(const AreaMap& map, const vnotebook::Area& area);

}  // namespace cli
