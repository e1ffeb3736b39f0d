#include "cli/area_map.h"

#include <charconv>
#include <map>
#include <set>

#include "pc/hex_text.h"
#include "vnotebook/properties.h"

namespace cli {
namespace {

constexpr int kAreaSize = 256;
constexpr int kPerRow = 16;
constexpr std::string_view kKeyLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kSpareKey = '+';  // every key after the last letter
constexpr char kNoFieldKey = '.';

// A colour per key, cycling: the terminal's (SGR parameters) and the picture's.
struct Colour {
    std::string_view sgr;
    std::string_view fill;
};
constexpr Colour kPalette[] = {
    {"30;46", "#5fd7d7"},  {"30;43", "#d7d75f"},  {"30;42", "#87d787"},  {"30;45", "#d787d7"},
    {"30;41", "#d75f5f"},  {"97;44", "#5f87d7"},  {"30;106", "#afffff"}, {"30;103", "#ffffaf"},
    {"30;102", "#afffaf"}, {"30;105", "#ffafff"}, {"30;101", "#ffafaf"}, {"97;104", "#87afff"},
    {"30;47", "#d0d0d0"},  {"97;100", "#909090"},
};
constexpr std::string_view kNoFieldFill = "#ffffff";

const Colour& colour_of(int key) {
    return kPalette[static_cast<size_t>(key) % std::size(kPalette)];
}

char key_letter(size_t index) {
    return index < kKeyLetters.size() ? kKeyLetters[index] : kSpareKey;
}

// Pieces of text appended in order: as they are, numbers in decimal, a byte's Hex in two digits.
struct Hex {
    int value;
};
void put(std::string& out, std::string_view text) {
    out += text;
}
void put(std::string& out, char c) {
    out += c;
}
void put(std::string& out, int n) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}
void put(std::string& out, Hex h) {
    pc::append_hex_byte(out, static_cast<uint8_t>(h.value));
}
template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
    (put(out, parts), ...);
}

bool holds(const pc::FieldSpan& f, int offset) {
    return offset >= f.offset && offset < f.offset + f.length;
}

// A field's bytes by their offsets; one that runs past the area shows where it would end.
std::string span_text(int first, int last) {
    const std::string from = vnotebook::format_hex(first, 2) + "h";
    return first == last ? from : from + "-" + vnotebook::format_hex(last, 2) + "h";
}

// The runs of bytes the predicate holds for: "00h-09h, 98h-C3h".
template <typename Pred>
std::string runs(Pred in) {
    std::string out;
    for (int i = 0; i < kAreaSize; ++i) {
        if (!in(i)) continue;
        int last = i;
        while (last + 1 < kAreaSize && in(last + 1)) ++last;
        out += (out.empty() ? "" : ", ") + span_text(i, last);
        i = last;
    }
    return out;
}

char key_at(const AreaMap& map, int offset) {
    const int k = map.owner[offset];
    return k == AreaMap::kNoField ? kNoFieldKey : map.keys[k].key;
}

// Parts in the terminal colour of the key (a byte of no field has none).
template <typename... Parts>
void append_painted(std::string& out, int key, bool colour, const Parts&... parts) {
    if (!colour || key == AreaMap::kNoField) return append(out, parts...);
    append(out, "\x1b[", colour_of(key).sgr, 'm', parts..., "\x1b[0m");
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<FieldOwner> fields_at(std::span<const ToolFields> tools, uint8_t offset) {
    std::vector<FieldOwner> out;
    for (const ToolFields& t : tools)
        for (const pc::FieldSpan& f : t.fields)
            if (holds(f, offset)) out.push_back({t.tool, f.name});
    return out;
}

AreaMap map_of_tool(const ToolFields& tool) {
    AreaMap map{tool.tool + ": fields of the product data area", {}, {}, "no field"};
    map.owner.fill(AreaMap::kNoField);
    const auto& fields = tool.fields;
    for (size_t f = 0; f < fields.size(); ++f)  // a byte shows the first field that holds it
        for (int i = fields[f].offset; i < fields[f].offset + fields[f].length && i < kAreaSize;
             ++i)
            if (map.owner[i] == AreaMap::kNoField) map.owner[i] = static_cast<int>(f);
    for (size_t f = 0; f < fields.size(); ++f) {
        const pc::FieldSpan& s = fields[f];
        const std::string length = std::to_string(s.length);
        std::string text = span_text(s.offset, s.offset + s.length - 1);
        text += std::string(9 - text.size() + (length.size() < 3 ? 3 - length.size() : 0), ' ');
        append(text, length, s.length == 1 ? " byte   " : " bytes  ", s.name);
        std::string shared;
        for (size_t g = 0; g < fields.size(); ++g) {
            const pc::FieldSpan& o = fields[g];
            if (g != f && s.offset < o.offset + o.length && o.offset < s.offset + s.length)
                shared += std::string(shared.empty() ? "" : ", ") + key_letter(g);
        }
        if (!shared.empty()) text += " (shares bytes with " + shared + ")";
        map.keys.push_back({key_letter(f), text});
    }
    return map;
}

AreaMap map_of_overlap(std::span<const ToolFields> tools) {
    std::string names;
    for (const ToolFields& t : tools) names += (names.empty() ? "" : ", ") + t.tool;
    AreaMap map{"where the tables of " + names + " overlap", {}, {}, "in no table"};
    map.owner.fill(AreaMap::kNoField);
    std::array<unsigned, kAreaSize> sets{};  // bit t: tool t's table holds the byte
    for (size_t t = 0; t < tools.size(); ++t)
        for (const pc::FieldSpan& f : tools[t].fields)
            for (int i = f.offset; i < f.offset + f.length && i < kAreaSize; ++i)
                sets[i] |= 1u << t;
    std::map<unsigned, int> key_of_set;
    for (int i = 0; i < kAreaSize; ++i) {
        if (!sets[i]) continue;
        auto [it, added] = key_of_set.emplace(sets[i], static_cast<int>(map.keys.size()));
        map.owner[i] = it->second;
        if (!added) continue;
        const unsigned set = sets[i];
        std::string members;
        int count = 0;
        for (size_t t = 0; t < tools.size(); ++t)
            if (set & (1u << t)) members += (count++ ? ", " : "") + tools[t].tool;
        std::string text = std::to_string(count) + (count == 1 ? " table:  " : " tables: ") +
                           members + ": " + runs([&](int b) { return sets[b] == set; });
        map.keys.push_back({key_letter(map.keys.size()), text});
    }
    return map;
}

std::string render_text(const AreaMap& map, const vnotebook::Area& area, bool colour) {
    std::string out = map.title + "\n\n    ";
    for (int c = 0; c < kPerRow; ++c) append(out, ' ', Hex{c});
    out += '\n';
    for (int row = 0; row < kAreaSize; row += kPerRow) {
        std::string keys;
        append(out, Hex{row}, "  ");
        for (int i = row; i < row + kPerRow; ++i) {
            out += ' ';
            append_painted(out, map.owner[i], colour, Hex{area[i]});
            append_painted(keys, map.owner[i], colour, key_at(map, i));
        }
        append(out, "   ", keys, '\n');
    }
    out += '\n';
    for (size_t k = 0; k < map.keys.size(); ++k) {
        out += "  ";
        append_painted(out, static_cast<int>(k), colour, map.keys[k].key);
        append(out, "  ", map.keys[k].text, '\n');
    }
    append(out, "  ", kNoFieldKey, "  ", map.no_field, '\n');
    return out;
}

std::string render_svg(const AreaMap& map, const vnotebook::Area& area) {
    constexpr int kCellW = 30, kCellH = 22, kLeft = 40, kTop = 48, kLegendRow = 18;
    const int grid_bottom = kTop + kPerRow * kCellH;
    const int height = grid_bottom + 24 + static_cast<int>(map.keys.size() + 1) * kLegendRow;
    // Each key's legend line, escaped once: the title of every byte of the key repeats it.
    std::vector<std::string> lines;
    for (const MapKey& k : map.keys) lines.push_back(xml_escaped(k.key + ("  " + k.text)));
    lines.push_back(xml_escaped(kNoFieldKey + ("  " + map.no_field)));
    const auto line_of = [&](int k) -> const std::string& {
        return lines[k == AreaMap::kNoField ? map.keys.size() : static_cast<size_t>(k)];
    };
    const auto fill_of = [](int k) {
        return k == AreaMap::kNoField ? kNoFieldFill : colour_of(k).fill;
    };
    const std::string title = xml_escaped(map.title);
    std::string out;
    out.reserve(96 * 1024);
    append(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"", height,
           "\" font-family=\"monospace\" font-size=\"12\">\n", "<title>", title, "</title>\n",
           "<text x=\"4\" y=\"18\" font-size=\"14\">", title, "</text>\n");
    for (int c = 0; c < kPerRow; ++c)
        append(out, "<text x=\"", kLeft + c * kCellW + 8, "\" y=\"", kTop - 6, "\">", Hex{c},
               "</text>\n");
    for (int i = 0; i < kAreaSize; ++i) {
        const int x = kLeft + (i % kPerRow) * kCellW, y = kTop + (i / kPerRow) * kCellH;
        const int k = map.owner[i];
        if (i % kPerRow == 0) append(out, "<text x=\"4\" y=\"", y + 15, "\">", Hex{i}, "</text>\n");
        append(out, "<rect class=\"byte\" x=\"", x, "\" y=\"", y, "\" width=\"", kCellW,
               "\" height=\"", kCellH, "\" fill=\"", fill_of(k), "\" stroke=\"#606060\">",
               "<title>", Hex{i}, "h = ", Hex{area[i]}, ": ", line_of(k), "</title></rect>\n");
        append(out, "<text x=\"", x + 4, "\" y=\"", y + 15, "\">", Hex{area[i]},
               "<tspan font-size=\"8\">", key_at(map, i), "</tspan></text>\n");
    }
    for (size_t k = 0; k <= map.keys.size(); ++k) {
        const int key = k == map.keys.size() ? AreaMap::kNoField : static_cast<int>(k);
        const int y = grid_bottom + 16 + static_cast<int>(k) * kLegendRow;
        append(out, "<rect class=\"swatch\" x=\"4\" y=\"", y,
               "\" width=\"14\" height=\"14\" fill=\"", fill_of(key), "\" stroke=\"#606060\"/>\n",
               "<text x=\"24\" y=\"", y + 11, "\" xml:space=\"preserve\">", line_of(key),
               "</text>\n");
    }
    out += "</svg>\n";
    return out;
}

}  // namespace cli
