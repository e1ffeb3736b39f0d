// The field maps: each tool's list of fields against its own tables, the grid and legend as
// exact text, the SVG picture, and the map command.
#include "cli/area_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli/tool_maps.h"
#include "dovel/field_map.h"
#include "kordu/menu.h"
#include "kordu/option_selectors.h"
#include "tesskar/data_sheet.h"
#include "tesskar/field_pages.h"
#include "tests/cli/command_runner.h"
#include "tests/support/case_name.h"
#include "vnotebook/machine_store.h"

namespace {

using namespace cli_test;
using cli::ToolFields;
using pc::FieldSpan;
using vnotebook::Area;

std::vector<FieldSpan> fields_of(const std::string& tool, std::string_view profile) {
    auto machine = vnotebook::Machine::in_memory(profile);
    for (ToolFields& t : cli::tool_maps(*machine))
        if (t.tool == tool) return t.fields;
    ADD_FAILURE() << "no map for " << tool;
    return {};
}

bool has(const std::vector<FieldSpan>& spans, const FieldSpan& f) {
    return std::ranges::find(spans, f) != spans.end();
}

bool covers(const std::vector<FieldSpan>& spans, int offset) {
    return std::ranges::any_of(spans, [&](const FieldSpan& s) {
        return offset >= s.offset && offset < s.offset + s.length;
    });
}

TEST(ToolFieldMaps, EveryFieldLiesInTheAreaAndIsNamedOnce) {
    for (const std::string& tool : cli::mapped_tools()) {
        auto spans = fields_of(tool, "default");
        EXPECT_FALSE(spans.empty()) << tool;
        for (const FieldSpan& s : spans) {
            EXPECT_FALSE(s.name.empty()) << tool;
            EXPECT_GE(s.length, 1) << tool << ": " << s.name;
            EXPECT_LE(s.offset + s.length, 256) << tool << ": " << s.name;
            EXPECT_EQ(std::ranges::count(spans, s), 1) << tool << ": " << s.name;
        }
    }
}

// Rows written out by hand, so that a wrong offset or length in a table the map reads shows.
TEST(ToolFieldMaps, LiteralRowsOfEachTool) {
    struct Row {
        const char* tool;
        FieldSpan field;
    };
    const Row rows[] = {
        {"tesskar", {"Serial number", 0x00, 10}},
        {"tesskar", {"LOCALIZATION CODE", 0x21, 3}},
        {"tesskar", {"Motorolla", 0x28, 1}},
        {"tesskar", {"UUID number", 0xA0, 16}},
        {"tesskar", {"Notebook Model", 0xC5, 34}},
        {"tesskar", {"Keyboard Matrix", 0xF0, 1}},
        {"tesskar", {"FDD Status", 0xF3, 1}},
        {"tesskar", {"Channel ID SET", 0xF8, 1}},
        {"tesskar", {"ROM_Part_Flag", 0xFC, 1}},
        {"dovel", {"MAC Address#", 0x20, 6}},
        {"dovel", {"H/W Config.#", 0x50, 16}},
        {"dovel", {"CTO Localization Code", 0x94, 3}},
        {"dovel", {"SKU Number", 0xC4, 14}},
        {"dovel", {"Notebook Model", 0xD2, 34}},
        {"dovel", {"Reset TV format under Playdeck", 0xF5, 1}},
        {"dovel14", {"Waranty Info", 0x40, 20}},
        {"dovel14", {"Notebook Model", 0xD2, 34}},
        {"dovel14", {"Quellin PID", 0xF4, 1}},
        {"kordu", {"Brand ID", 0x68, 1}},
        {"kordu", {"UUID", 0xA0, 16}},
        {"kordu", {"Playdeck Install", 0xC4, 2}},
        {"kordu", {"Corvane Logo", 0xC9, 1}},
        {"kordu", {"Project Type", 0xCE, 1}},
        {"kordu", {"Model ID", 0xD2, 32}},
        {"kordu", {"Product Number", 0xF2, 14}},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(has(fields_of(r.tool, "default"), r.field)) << r.tool << ": " << r.field.name;
    }
}

struct Layout {
    std::string profile;
    uint8_t model_offset, model_length, flag;
};

class TesskarFieldMap : public testing::TestWithParam<Layout> {};

// The pages by their labels, the model where this machine's layout puts it, the data sheet's
// modules, and the change flag the pages write.
TEST_P(TesskarFieldMap, FollowsThePagesTheDataSheetAndTheMachinesLayout) {
    const Layout& l = GetParam();
    auto spans = fields_of("tesskar", l.profile);
    for (const tesskar::FieldPage& p : tesskar::field_pages()) {
        if (p.flag == tesskar::ChangeFlag::model) continue;
        EXPECT_TRUE(has(spans, {pc::field_name(p.label), p.offset, p.bytes})) << p.label;
    }
    EXPECT_TRUE(has(spans, {"Notebook Model", l.model_offset, l.model_length}));
    for (const tesskar::SheetModule& m : tesskar::sheet_modules())
        for (int b = m.start; b <= m.end && m.name != "NoUse"; ++b)
            EXPECT_TRUE(covers(spans, b)) << m.name << " " << b;
    EXPECT_TRUE(covers(spans, l.flag));
    EXPECT_TRUE(has(spans, {"ASSSET Tag", 0xB0, 20}));
    EXPECT_TRUE(has(spans, {"Wall paper flag select", 0x20, 1}));
}

INSTANTIATE_TEST_SUITE_P(Profiles, TesskarFieldMap,
                         testing::Values(Layout{"default", 0xC5, 34, 0xFC},
                                         Layout{"layout-nv", 0xD2, 32, 0xFE},
                                         Layout{"layout-ati", 0xD2, 30, 0xFC},
                                         Layout{"layout-ati5955", 0xC5, 34, 0xFC},
                                         Layout{"layout-bridge", 0xC5, 34, 0xFE}),
                         [](const auto& info) {
                             std::string n = info.param.profile;
                             std::erase(n, '-');
                             return n;
                         });

TEST(DovelFieldMap, FollowsTheDisplayThePagesAndTheOptionBytesOfEachEdition) {
    for (const dovel::Edition* e : {&dovel::dovel_edition(), &dovel::dovel14_edition()}) {
        auto spans = dovel::field_map(*e);
        for (const dovel::DisplayRow& row : e->display)
            EXPECT_TRUE(has(spans, {pc::field_name(row.label), row.offset, row.length}))
                << row.label;
        for (const dovel::MenuKey& k : e->keys) {
            for (int b = 0; k.field && b < k.field->length; ++b)
                EXPECT_TRUE(covers(spans, k.field->offset + b)) << k.key;
            for (const auto& set : k.page ? k.page().choice_sets : std::vector<dovel::ChoiceSet>{})
                for (const auto& choice : set.choices)
                    for (const auto& change : choice.changes)
                        EXPECT_TRUE(covers(spans, change.offset)) << k.key;
        }
    }
    auto spans = dovel::field_map(dovel::dovel_edition());
    EXPECT_TRUE(has(spans, {"Set Keyboard Region for SKUs", 0x8F, 1}));
    EXPECT_TRUE(has(spans, {"Set Playdeck Mode", 0xF6, 2}));  // both forms of key A
    EXPECT_TRUE(has(dovel::field_map(dovel::dovel14_edition()),
                    {"Set Morvath/Quellin platform ID", 0xF4, 1}));
}

// The editors of the pages this machine's menu reaches, the Playdeck install's two bytes, and
// either page 2's options or, on the TV-format board (page 1 only), the branding byte.
TEST(KorduFieldMap, FollowsTheMenuPagesOfTheMachine) {
    for (const auto& [profile, tv_board] : {std::pair{"default", false}, {"kordu-tv", true}}) {
        auto spans = fields_of("kordu", profile);
        std::vector<FieldSpan> expected;
        for (const kordu::FieldEditor& f : kordu::field_editors())
            if (f.page == 1 || !tv_board)
                expected.push_back(
                    {pc::field_name(f.title), f.offset, static_cast<uint16_t>(f.bytes)});
        expected.push_back({"Playdeck Install", 0xC4, 2});
        if (tv_board) expected.push_back({"Set Branding", 0xC6, 1});
        for (const kordu::Option& o : kordu::options())
            if (!tv_board) expected.push_back({pc::field_name(o.title), o.offset, 1});
        for (const FieldSpan& f : expected) EXPECT_TRUE(has(spans, f)) << profile << ": " << f.name;
        EXPECT_EQ(spans.size(), expected.size()) << profile;
        EXPECT_TRUE(has(spans, {"Serial Number", 0x00, 10})) << profile;
        EXPECT_TRUE(has(spans, {"Warranty info.", 0x40, 20})) << profile;
        EXPECT_EQ(has(spans, {"LOC#", 0xCB, 3}), !tv_board) << profile;
        EXPECT_EQ(has(spans, {"Keyborad Type", 0xC6, 1}), !tv_board) << profile;
    }
}

// A small table whose fields overlap, over an area with recognisable bytes.
ToolFields sample_tool() {
    return {"t", {{"Alpha", 0x00, 3}, {"Beta & Co", 0x02, 2}, {"Last", 0xFF, 1}}};
}
Area sample_area() {
    Area a{};
    for (int i = 0; i < 256; ++i) a[i] = static_cast<uint8_t>(i);
    return a;
}

TEST(AreaMapText, GridOfBytesAndKeysThenTheLegend) {
    const std::string text =
        cli::render_text(cli::map_of_tool(sample_tool()), sample_area(), false);
    auto rows = lines(text);
    ASSERT_EQ(rows.size(), 3u + 16u + 1u + 4u);
    EXPECT_EQ(rows[0], "t: fields of the product data area");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "     00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(rows[3], "00   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   aaab............");
    EXPECT_EQ(rows[4], "10   10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F   ................");
    EXPECT_EQ(rows[18], "F0   F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF   ...............c");
    EXPECT_EQ(rows[19], "");
    EXPECT_EQ(rows[20], "  a  00h-02h    3 bytes  Alpha (shares bytes with b)");
    EXPECT_EQ(rows[21], "  b  02h-03h    2 bytes  Beta & Co (shares bytes with a)");
    EXPECT_EQ(rows[22], "  c  FFh        1 byte   Last");
    EXPECT_EQ(rows[23], "  .  no field");
}

TEST(AreaMapText, ColourPaintsEachFieldsBytesAndKeysAndNothingElse) {
    const auto map = cli::map_of_tool(sample_tool());
    auto rows = lines(cli::render_text(map, sample_area(), true));
    EXPECT_EQ(rows[3],
              "00   \x1b[30;46m00\x1b[0m \x1b[30;46m01\x1b[0m \x1b[30;46m02\x1b[0m "
              "\x1b[30;43m03\x1b[0m 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   "
              "\x1b[30;46ma\x1b[0m\x1b[30;46ma\x1b[0m\x1b[30;46ma\x1b[0m\x1b[30;43mb\x1b[0m"
              "............");
    EXPECT_EQ(rows[22], "  \x1b[30;42mc\x1b[0m  FFh        1 byte   Last");
    // Without the escapes it is the plain picture.
    std::string painted = cli::render_text(map, sample_area(), true);
    EXPECT_EQ(std::regex_replace(painted, std::regex("\x1b\\[[0-9;]*m"), ""),
              cli::render_text(map, sample_area(), false));
}

TEST(AreaMapText, OverlapKeysEachSetOfTablesWithItsRuns) {
    const std::vector<ToolFields> tools = {sample_tool(), {"u", {{"Wide", 0x01, 0x10}}}};
    auto rows = lines(cli::render_text(cli::map_of_overlap(tools), sample_area(), false));
    EXPECT_EQ(rows[0], "where the tables of t, u overlap");
    EXPECT_EQ(rows[3].substr(55), "abbbcccccccccccc");
    EXPECT_EQ(rows[4].substr(55), "c...............");
    EXPECT_EQ(rows[20], "  a  1 table:  t: 00h, FFh");
    EXPECT_EQ(rows[21], "  b  2 tables: t, u: 01h-03h");
    EXPECT_EQ(rows[22], "  c  1 table:  u: 04h-10h");
    EXPECT_EQ(rows[23], "  .  in no table");
    EXPECT_EQ(cli::fields_at(tools, 0x02).size(), 3u);
}

// Tags balanced and properly nested, attributes quoted, no bare '&' or '<' in text.
void expect_well_formed(const std::string& xml) {
    std::vector<std::string> open;
    size_t i = xml.find("?>") + 2;
    static const std::regex tag(R"(^<(/?)([A-Za-z][\w:-]*)((\s+[\w:-]+="[^"<&]*")*)\s*(/?)>)");
    static const std::regex entity(R"(^&(amp|lt|gt|quot|apos);)");
    while (i < xml.size()) {
        if (xml[i] == '<') {
            std::smatch m;
            const std::string rest = xml.substr(i, 400);
            ASSERT_TRUE(std::regex_search(rest, m, tag)) << rest.substr(0, 80);
            if (m[1] == "/") {
                ASSERT_FALSE(open.empty()) << m[0];
                EXPECT_EQ(open.back(), m[2]);
                open.pop_back();
            } else if (m[5] != "/") {
                open.push_back(m[2]);
            }
            i += m[0].length();
        } else {
            if (xml[i] == '&') {
                const std::string rest = xml.substr(i, 8);
                EXPECT_TRUE(std::regex_search(rest, entity)) << rest;
            }
            ++i;
        }
    }
    EXPECT_TRUE(open.empty());
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(AreaMapSvg, WellFormedWithOneRectPerByteAndOneSwatchPerKey) {
    const auto map = cli::map_of_tool(sample_tool());
    const std::string svg = cli::render_svg(map, sample_area());
    expect_well_formed(svg);
    EXPECT_EQ(count(svg, "<rect class=\"byte\""), 256u);
    EXPECT_EQ(count(svg, "<rect class=\"swatch\""), map.keys.size() + 1);
    EXPECT_NE(svg.find("Beta &amp; Co"), std::string::npos);
    EXPECT_NE(svg.find("<title>FFh = FF: c  FFh"), std::string::npos);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// Each element at its row of the document, in its place and colour: the heading, a column
// label, a byte of a field and one of none, a row label, and the swatch of no field.
TEST(AreaMapSvg, ElementsInTheirPlacesAndColours) {
    const auto rows = lines(cli::render_svg(cli::map_of_tool(sample_tool()), sample_area()));
    ASSERT_EQ(rows.size(), 557u);
    EXPECT_EQ(rows[1],
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"496\" "
              "font-family=\"monospace\" font-size=\"12\">");
    EXPECT_EQ(rows[2], "<title>t: fields of the product data area</title>");
    EXPECT_EQ(rows[19], "<text x=\"498\" y=\"42\">0F</text>");
    EXPECT_EQ(rows[27],
              "<rect class=\"byte\" x=\"130\" y=\"48\" width=\"30\" height=\"22\" "
              "fill=\"#d7d75f\" stroke=\"#606060\"><title>03h = 03: b  02h-03h    2 bytes  Beta "
              "&amp; Co (shares bytes with a)</title></rect>");
    EXPECT_EQ(rows[28], "<text x=\"134\" y=\"63\">03<tspan font-size=\"8\">b</tspan></text>");
    EXPECT_EQ(rows[29],
              "<rect class=\"byte\" x=\"160\" y=\"48\" width=\"30\" height=\"22\" "
              "fill=\"#ffffff\" stroke=\"#606060\"><title>04h = 04: .  no field</title></rect>");
    EXPECT_EQ(rows[515], "<text x=\"4\" y=\"393\">F0</text>");
    EXPECT_EQ(rows[554],
              "<rect class=\"swatch\" x=\"4\" y=\"470\" width=\"14\" height=\"14\" "
              "fill=\"#ffffff\" stroke=\"#606060\"/>");
    EXPECT_EQ(rows[555], "<text x=\"24\" y=\"481\" xml:space=\"preserve\">.  no field</text>");
}

class MapCommand : public MachineTest {};

TEST_F(MapCommand, EachToolsMapListsEveryFieldOfItsTable) {
    ok({"init", "--profile", "layout-nv"});
    auto machine = vnotebook::MachineDirectory::open(machine_);
    for (const ToolFields& t : cli::tool_maps(*machine)) {
        const std::string text = ok({"map", "--tool", t.tool}).out;
        EXPECT_EQ(text, cli::render_text(cli::map_of_tool(t), machine->area(), false));
        auto legend = lines(text);
        legend.erase(legend.begin(), legend.begin() + 20);
        ASSERT_EQ(legend.size(), t.fields.size() + 1) << t.tool;
        for (size_t i = 0; i < t.fields.size(); ++i)
            EXPECT_NE(legend[i].find("  " + t.fields[i].name), std::string::npos)
                << t.tool << ": " << legend[i];
    }
    auto rows = lines(ok({"map"}).out);
    EXPECT_EQ(rows[0], "where the tables of tesskar, dovel, dovel14, kordu overlap");
    EXPECT_EQ(rows[3].substr(0, 4), "00  ");
}

TEST_F(MapCommand, ToolNameInAnyCase) {
    EXPECT_EQ(ok({"map", "--tool", "DoVeL14"}).out, ok({"map", "--tool", "dovel14"}).out);
}

// The map as data: the text map's keys and legend, and every byte with its value and key.
TEST_F(MapCommand, JsonHoldsEveryByteWithItsKey) {
    ok({"poke", "0", "41"});
    auto machine = vnotebook::MachineDirectory::open(machine_);
    for (const ToolFields& t : cli::tool_maps(*machine)) {
        SCOPED_TRACE(t.tool);
        const cli::AreaMap map = cli::map_of_tool(t);
        const nlohmann::json j = nlohmann::json::parse(ok({"map", "--tool", t.tool, "--json"}).out);
        EXPECT_EQ(j["format"], 1);
        EXPECT_EQ(j["title"], map.title);
        ASSERT_EQ(j["keys"].size(), map.keys.size());
        for (size_t i = 0; i < map.keys.size(); ++i) {
            EXPECT_EQ(j["keys"][i]["key"], std::string(1, map.keys[i].key));
            EXPECT_EQ(j["keys"][i]["text"], map.keys[i].text);
        }
        ASSERT_EQ(j["bytes"].size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const auto& b = j["bytes"][i];
            char offset[4];
            std::snprintf(offset, sizeof offset, "%02X", i);
            EXPECT_EQ(b["offset"], offset);
            if (map.owner[i] == cli::AreaMap::kNoField)
                EXPECT_TRUE(b["key"].is_null()) << i;
            else
                EXPECT_EQ(b["key"], std::string(1, map.keys[map.owner[i]].key)) << i;
        }
        EXPECT_EQ(j["bytes"][0]["value"], "41");
        EXPECT_EQ(j["bytes"][1]["value"], "4E");
    }
}

TEST_F(MapCommand, ColourOnlyWhenAskedForOrOnATerminal) {
    EXPECT_EQ(ok({"map", "--tool", "dovel"}).out.find('\x1b'), std::string::npos);
    EXPECT_EQ(ok({"map", "--color=never"}).out.find('\x1b'), std::string::npos);
    EXPECT_NE(ok({"map", "--tool", "dovel", "--color=always"}).out.find("\x1b[30;46m"),
              std::string::npos);
}

TEST_F(MapCommand, SvgIsWrittenToTheFileInsteadOfTheGrid) {
    EXPECT_EQ(ok({"map", "--tool", "tesskar", "--svg", "map.svg"}).out, "");
    const std::string svg = batch::read_file(dir() / "map.svg");
    expect_well_formed(svg);
    EXPECT_EQ(count(svg, "<rect class=\"byte\""), 256u);
    EXPECT_NE(svg.find("ASSSET Tag"), std::string::npos);
}

struct MapRefusal {
    std::vector<std::string> args;
    std::string named;
};

class MapRefusals : public MachineTest, public testing::WithParamInterface<MapRefusal> {};

TEST_P(MapRefusals, ExitTwoWithOneLineAndNoFile) {
    Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir() / "no/such/dir"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapRefusals,
    testing::Values(
        MapRefusal{{"map", "--tool", "kaldor"}, "valid: tesskar, dovel, dovel14, kordu)"},
        MapRefusal{{"map", "--color=sometimes"}, "\"sometimes\""},
        MapRefusal{{"map", "--svg", "no/such/dir/m.svg"},
                   "vnotebook: cannot write no/such/dir/m.svg: No such file or "
                   "directory\n"},
        MapRefusal{{"map", "--svg", "."}, "vnotebook: cannot write .: not a regular file\n"},
        MapRefusal{{"map", "--svg", "machine/"},
                   "vnotebook: cannot write machine/: not a regular file\n"}),
    [](const auto& info) { return rig::case_name(rig::words(info.param.args)); });

}  // namespace
