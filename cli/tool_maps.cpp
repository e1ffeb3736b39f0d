#include "cli/tool_maps.h"

#include "dovel/field_map.h"
#include "kordu/field_map.h"
#include "pc/text_stream.h"
#include "tesskar/field_map.h"
#include "vnotebook/board.h"
#include "vnotebook/script_host.h"

namespace cli {
namespace {

struct Tool {
    const char* name;
    std::vector<pc::FieldSpan> (*fields)(pc::Pc&);
};

constexpr Tool kTools[] = {
    {"tesskar", [](pc::Pc& pc) { return tesskar::field_map(pc); }},
    {"dovel", [](pc::Pc&) { return dovel::field_map(dovel::dovel_edition()); }},
    {"dovel14", [](pc::Pc&) { return dovel::field_map(dovel::dovel14_edition()); }},
    {"kordu", [](pc::Pc& pc) { return kordu::field_map(pc); }},
};

}  // namespace

std::vector<ToolFields> tool_maps(vnotebook::Machine& machine, std::string_view only) {
    // A run nobody watches, with no keys: the tables only read the machine's devices.
    vnotebook::Board board(machine);
    pc::StringIn in;
    pc::StringOut out, err;
    vnotebook::ScriptHost host({}, {in, out, err}, nullptr);
    pc::Pc pc(board, host);
    std::vector<ToolFields> maps;
    for (const Tool& t : kTools)
        if (only.empty() || only == t.name) maps.push_back({t.name, t.fields(pc)});
    return maps;
}

std::vector<std::string> mapped_tools() {
    std::vector<std::string> names;
    for (const Tool& t : kTools) names.push_back(t.name);
    return names;
}

}  // namespace cli
