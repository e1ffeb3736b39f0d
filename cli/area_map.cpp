#include "cli/area_map.h"

#include <cstdio>
#include <map>
#include <set>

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

std::string hex2(unsigned v) {
    return vnotebook::format_hex(v, 2);
}

bool holds(const pc::FieldSpan& f, int offset) {
    return offset >= f.offset && offset < f.offset + f.length;
}

std::string span_text(int first, int last) {
    return first == last ? hex2(first) + "h" : hex2(first) + "h-" + hex2(last) + "h";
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

// Text wrapped in the key's terminal colour.
std::string painted(const AreaMap& map, int offset, const std::string& text, bool colour) {
    const int k = map.owner[offset];
    if (!colour || k == AreaMap::kNoField) return text;
    return "\x1b[" + std::string(colour_of(k).sgr) + "m" + text + "\x1b[0m";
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
    for (int i = 0; i < kAreaSize; ++i)
        for (size_t f = 0; f < fields.size() && map.owner[i] == AreaMap::kNoField; ++f)
            if (holds(fields[f], i)) map.owner[i] = static_cast<int>(f);
    for (size_t f = 0; f < fields.size(); ++f) {
        const pc::FieldSpan& s = fields[f];
        char size[16];
        std::snprintf(size, sizeof size, "%3u byte%s", s.length, s.length == 1 ? " " : "s");
        std::string text = span_text(s.offset, s.offset + s.length - 1);
        text += std::string(9 - text.size(), ' ') + size + "  " + s.name;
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
    for (int c = 0; c < kPerRow; ++c) out += " " + hex2(c);
    out += "\n";
    for (int row = 0; row < kAreaSize; row += kPerRow) {
        std::string keys;
        out += hex2(row) + "  ";
        for (int i = row; i < row + kPerRow; ++i) {
            out += " " + painted(map, i, hex2(area[i]), colour);
            keys += painted(map, i, std::string(1, key_at(map, i)), colour);
        }
        out += "   " + keys + "\n";
    }
    out += "\n";
    for (size_t k = 0; k < map.keys.size(); ++k) {
        std::string key(1, map.keys[k].key);
        if (colour)
            key = "\x1b[" + std::string(colour_of(static_cast<int>(k)).sgr) + "m" + key + "\x1b[0m";
        out += "  " + key + "  " + map.keys[k].text + "\n";
    }
    out += std::string("  ") + kNoFieldKey + "  " + map.no_field + "\n";
    return out;
}

std::string render_svg(const AreaMap& map, const vnotebook::Area& area) {
    constexpr int kCellW = 30, kCellH = 22, kLeft = 40, kTop = 48, kLegendRow = 18;
    const int grid_bottom = kTop + kPerRow * kCellH;
    const int height = grid_bottom + 24 + static_cast<int>(map.keys.size() + 1) * kLegendRow;
    char buf[256];
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"%d\" "
                  "font-family=\"monospace\" font-size=\"12\">\n",
                  height);
    out += buf;
    out += "<title>" + xml_escaped(map.title) + "</title>\n";
    out += "<text x=\"4\" y=\"18\" font-size=\"14\">" + xml_escaped(map.title) + "</text>\n";
    for (int c = 0; c < kPerRow; ++c) {
        std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\">%s</text>\n",
                      kLeft + c * kCellW + 8, kTop - 6, hex2(c).c_str());
        out += buf;
    }
    for (int i = 0; i < kAreaSize; ++i) {
        const int x = kLeft + (i % kPerRow) * kCellW, y = kTop + (i / kPerRow) * kCellH;
        const int k = map.owner[i];
        const std::string_view fill = k == AreaMap::kNoField ? kNoFieldFill : colour_of(k).fill;
        const std::string what = std::string(1, key_at(map, i)) + "  " +
                                 (k == AreaMap::kNoField ? map.no_field : map.keys[k].text);
        if (i % kPerRow == 0) {
            std::snprintf(buf, sizeof buf, "<text x=\"4\" y=\"%d\">%s</text>\n", y + 15,
                          hex2(i).c_str());
            out += buf;
        }
        std::snprintf(buf, sizeof buf,
                      "<rect class=\"byte\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                      "fill=\"%.*s\" stroke=\"#606060\">",
                      x, y, kCellW, kCellH, static_cast<int>(fill.size()), fill.data());
        out += buf;
        out += "<title>" + hex2(i) + "h = " + hex2(area[i]) + ": " + xml_escaped(what) +
               "</title></rect>\n";
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%d\" y=\"%d\">%s<tspan font-size=\"8\">%c</tspan></text>\n", x + 4,
                      y + 15, hex2(area[i]).c_str(), key_at(map, i));
        out += buf;
    }
    for (size_t k = 0; k <= map.keys.size(); ++k) {
        const bool none = k == map.keys.size();
        const int y = grid_bottom + 16 + static_cast<int>(k) * kLegendRow;
        const std::string_view fill = none ? kNoFieldFill : colour_of(static_cast<int>(k)).fill;
        std::snprintf(buf, sizeof buf,
                      "<rect class=\"swatch\" x=\"4\" y=\"%d\" width=\"14\" height=\"14\" "
                      "fill=\"%.*s\" stroke=\"#606060\"/>\n",
                      y, static_cast<int>(fill.size()), fill.data());
        out += buf;
        const std::string line = std::string(1, none ? kNoFieldKey : map.keys[k].key) + "  " +
                                 (none ? map.no_field : map.keys[k].text);
        std::snprintf(buf, sizeof buf, "<text x=\"24\" y=\"%d\" xml:space=\"preserve\">", y + 11);
        out += buf + xml_escaped(line) + "</text>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace cli
