#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/area_changes.h"
#include "cli/commands.h"
#include "cli/tool_maps.h"
#include "vnotebook/machine_diff.h"
#include "vnotebook/machine_store.h"
#include "vnotebook/properties.h"
#include "vnotebook/snapshot.h"

namespace cli {
namespace {

using nlohmann::json;
using vnotebook::BadInput;
using vnotebook::MachineFiles;

std::string hex2(uint32_t v) {
    return vnotebook::format_hex(v, 2);
}

std::string since_text(const std::string& name) {
    return "snapshot \"" + name + "\"";
}

std::string size_text(std::optional<size_t> size) {
    return size ? std::to_string(*size) + " bytes" : "none";
}

std::string range_text(const FieldChange& c) {
    return c.first == c.last ? hex2(c.first) + "h" : hex2(c.first) + "h-" + hex2(c.last) + "h";
}

void print_diff(const vnotebook::MachineDiff& d, const vnotebook::Area& area,
                const std::vector<ToolFields>& maps, const std::string& since, pc::TextOut& out) {
    if (d.empty()) {
        out << "no changes since " << since_text(since) << "\n";
        return;
    }
    out << "changes since " << since_text(since) << "\n";
    if (!d.area.empty()) out << "\narea\n";
    for (const FieldChange& c : changes_by_field(d.area, area, maps))
        out << "  " << range_text(c) << "  " << c.before << " -> " << c.after << "  "
            << (c.owners.empty() ? "(no field)" : c.owners) << "\n";
    if (d.profile || !d.properties.empty()) out << "\nproperties\n";
    if (d.profile) out << "  profile: " << d.profile->before << " -> " << d.profile->after << "\n";
    for (const vnotebook::ValueChange& c : d.properties)
        out << "  " << c.key << ": " << c.before << " -> " << c.after << "\n";
    if (!d.blobs.empty()) out << "\nblobs\n";
    for (const vnotebook::BlobChange& b : d.blobs)
        out << "  " << b.name << ": " << size_text(b.before_size) << " -> "
            << size_text(b.after_size) << ", " << b.bytes_changed << " bytes changed\n";
}

json diff_json(const vnotebook::MachineDiff& d, const std::vector<ToolFields>& maps,
               const std::string& since) {
    auto size = [](std::optional<size_t> s) { return s ? json(*s) : json(nullptr); };
    json area = json::array(), properties = json::array(), blobs = json::array();
    for (const vnotebook::ByteChange& c : d.area) {
        json fields = json::array();
        for (const auto& f : fields_at(maps, c.offset))
            fields.push_back({{"tool", f.tool}, {"field", f.field}});
        area.push_back({{"offset", hex2(c.offset)},
                        {"before", hex2(c.before)},
                        {"after", hex2(c.after)},
                        {"fields", fields}});
    }
    for (const vnotebook::ValueChange& c : d.properties)
        properties.push_back({{"key", c.key}, {"before", c.before}, {"after", c.after}});
    for (const vnotebook::BlobChange& b : d.blobs)
        blobs.push_back({{"name", b.name},
                         {"before_size", size(b.before_size)},
                         {"after_size", size(b.after_size)},
                         {"bytes_changed", b.bytes_changed}});
    json profile = d.profile ? json{{"before", d.profile->before}, {"after", d.profile->after}}
                             : json(nullptr);
    return {{"format", 1},  {"since", since},           {"profile", profile},
            {"area", area}, {"properties", properties}, {"blobs", blobs}};
}

}  // namespace

void snapshot(const std::string& dir, const std::string& name, pc::TextOut& out) {
    vnotebook::check_snapshot_name(name);
    if (name == vnotebook::kOriginSnapshot)
        throw BadInput("\"origin\" is the state the machine was made in; only init sets it");
    auto m = open_to_change(dir);
    m->save_snapshot(name);
    m->release();
    out << dir << ": saved as snapshot " << name << "\n";
}

void restore(const std::string& dir, const std::string& name, pc::TextOut& out) {
    vnotebook::check_snapshot_name(name);
    auto m = open_to_change(dir);
    m->transact(
        [&](const MachineFiles& files) { return vnotebook::snapshot_files(dir, name, files); });
    m->release();
    out << dir << ": restored from snapshot " << name << "\n";
}

void list_snapshots(const std::string& dir, bool as_json, pc::TextOut& out) {
    auto m = open_to_read(dir);
    auto list = vnotebook::list_snapshots(dir);
    if (std::ranges::none_of(list,
                             [](const auto& s) { return s.name == vnotebook::kOriginSnapshot; }))
        // Made on first use: the profile alone is the state it was made in.
        list.insert(list.begin(),
                    {std::string(vnotebook::kOriginSnapshot), "profile " + m->profile()});
    if (as_json) {
        json rows = json::array();
        for (const auto& s : list) rows.push_back({{"name", s.name}, {"taken", s.taken}});
        out << json{{"format", 1}, {"snapshots", rows}}.dump(2) << "\n";
        return;
    }
    size_t width = 0;
    for (const auto& s : list) width = std::max(width, s.name.size());
    for (const auto& s : list)
        out << s.name << std::string(width + 2 - s.name.size(), ' ') << s.taken << "\n";
}

bool diff(const std::string& dir, const std::string& name, bool as_json, pc::TextOut& out) {
    const std::string since = name.empty() ? std::string(vnotebook::kOriginSnapshot) : name;
    vnotebook::check_snapshot_name(since);
    auto m = open_to_read(dir);
    vnotebook::MachineDiff d;
    vnotebook::Area area{};
    m->inspect([&](const MachineFiles& now) {
        d = vnotebook::diff_machines(vnotebook::snapshot_files(dir, since, now).files, now);
        const std::string& bytes = now.at(std::string(vnotebook::kAreaFile));
        std::copy_n(bytes.begin(), std::min(bytes.size(), area.size()), area.begin());
    });
    // The tables name the fields of changed bytes; a diff with none has nothing to name.
    const auto maps = d.area.empty() ? std::vector<ToolFields>{} : tool_maps(*m);
    if (as_json)
        out << diff_json(d, maps, since).dump(2) << "\n";
    else
        print_diff(d, area, maps, since, out);
    return !d.empty();
}

}  // namespace cli
