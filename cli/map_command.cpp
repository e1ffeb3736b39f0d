#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/tool_maps.h"
#include "pc/hex_text.h"
#include "pc/safe_file.h"
#include "vnotebook/machine_store.h"

namespace cli {
namespace {

using vnotebook::BadInput;

bool use_colour(const std::string& when, bool out_is_terminal) {
    if (when == "always") return true;
    if (when == "never") return false;
    if (when == "auto") return out_is_terminal;
    throw BadInput("bad --color \"" + when + "\" (auto, always or never)");
}

AreaMap pick_map(vnotebook::Machine& machine, const std::string& tool) {
    if (tool.empty()) return map_of_overlap(tool_maps(machine));
    std::string lower = tool, names;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& name : mapped_tools()) {
        if (name == lower) return map_of_tool(tool_maps(machine, name).front());
        names += (names.empty() ? "" : ", ") + name;
    }
    throw BadInput("no field map for tool \"" + tool + "\" (valid: " + names + ")");
}

// The map as data: its title, its keys, and every byte with its value and key.
std::string map_json(const AreaMap& map, const vnotebook::Area& area) {
    nlohmann::json keys = nlohmann::json::array(), bytes = nlohmann::json::array();
    for (const MapKey& k : map.keys)
        keys.push_back({{"key", std::string(1, k.key)}, {"text", k.text}});
    for (size_t i = 0; i < area.size(); ++i) {
        const int owner = map.owner[i];
        bytes.push_back({{"offset", pc::hex_byte(static_cast<uint8_t>(i))},
                         {"value", pc::hex_byte(area[i])},
                         {"key", owner == AreaMap::kNoField
                                     ? nlohmann::json(nullptr)
                                     : nlohmann::json(std::string(1, map.keys[owner].key))}});
    }
    return nlohmann::json{{"format", 1},
                          {"title", map.title},
                          {"no_field", map.no_field},
                          {"keys", keys},
                          {"bytes", bytes}}
               .dump(2) +
           "\n";
}

// Written whole or not at all, and only over a regular file or a new name (as the tools write
// theirs): a link, a device or a FIFO is someone else's and refused. Standard output, named as
// a file, is where the user wants the picture: it is written through.
void write_picture(const std::string& path, const std::string& svg, pc::TextOut& out) {
    if (path == "/dev/stdout") {
        out << svg;
        return;
    }
    if (pc::replace_file(path.c_str(), svg) != pc::ReplaceStatus::ok)
        throw BadInput("cannot write " + path + ": " +
                       (errno != 0 ? std::strerror(errno) : "not a regular file"));
}

}  // namespace

void map(const std::string& dir, const std::string& tool, const std::string& colour,
         const std::string& svg, bool json, pc::TextOut& out, bool out_is_terminal) {
    const bool paint = use_colour(colour, out_is_terminal);
    auto m = open_to_read(dir);
    const AreaMap picture = pick_map(*m, tool);
    const vnotebook::Area area = m->area();
    if (!svg.empty())
        write_picture(svg, render_svg(picture, area), out);
    else if (json)
        out << map_json(picture, area);
    else
        out << render_text(picture, area, paint);
}

}  // namespace cli
