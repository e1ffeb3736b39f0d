/*
 * Compares two in-memory sets of machine files and collects what differs. diff_machines goes from
 * the area through the parsed settings to the remaining files, which it takes as blobs. Both sets
 * must have passed check_machine_files, because the area is indexed here without a bounds check.
 */
#include "vnotebook/machine_diff.h"

#include <algorithm>
#include <set>

namespace vnotebook {
namespace {

const std::string& file(const MachineFiles& files, std::string_view name) {
    return files.at(std::string(name));
}

// Gives nullopt for the two fixed files; other names lose their last dot and what follows, so
// "model.bin" gives "model".
std::optional<std::string> blob_name(const std::string& file_name) {
    if (file_name == kAreaFile || file_name == kSettingsFile) return std::nullopt;
    return file_name.substr(0, file_name.rfind('.'));
}

std::optional<size_t> size_of(const MachineFiles& files, const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional(it->second.size());
}

// For "abc" and "axcde" the length difference gives 2 and the mismatch at index 1 adds one, so 3.
size_t bytes_changed(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    size_t n = std::max(a.size(), b.size()) - common;
    for (size_t i = 0; i < common; ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

MachineDiff diff_machines(const MachineFiles& before, const MachineFiles& after) {
    MachineDiff d;
    const std::string& a = file(before, kAreaFile);
    const std::string& b = file(after, kAreaFile);
    // A checked area has 256 bytes, so i ends at 255 and fits the uint8_t offset.
    for (size_t i = 0; i < Area().size(); ++i)
        if (a[i] != b[i])
            d.area.push_back(
                {static_cast<uint8_t>(i), static_cast<uint8_t>(a[i]), static_cast<uint8_t>(b[i])});

    // The labels stand in for a path, so a BadInput names the side that failed.
    const MachineSettings was = parse_machine_settings(file(before, kSettingsFile), "before");
    const MachineSettings is = parse_machine_settings(file(after, kSettingsFile), "after");
    if (was.profile != is.profile) d.profile = ValueChange{"profile", was.profile, is.profile};
    std::set<std::string> keys;
    for (const auto& [k, v] : was.values.all()) keys.insert(k);
    for (const auto& [k, v] : is.values.all()) keys.insert(k);
    for (const std::string& k : keys)
        if (std::string x = was.values.get(k), y = is.values.get(k); x != y)
            d.properties.push_back({k, x, y});

    std::set<std::string> blobs;
    for (const MachineFiles* files : {&before, &after})
        for (const auto& [name, data] : *files)
            if (blob_name(name)) blobs.insert(name);
    for (const std::string& name : blobs) {
        static const std::string kNone;
        auto x = before.find(name), y = after.find(name);
        const std::string& old_data = x == before.end() ? kNone : x->second;
        const std::string& new_data = y == after.end() ? kNone : y->second;
        // Presence is tested too: an empty blob and an absent one both compare as zero bytes, yet
        // adding or removing an empty blob must be reported, with 0 bytes changed.
        if (x != before.end() && y != after.end() && old_data == new_data) continue;
        d.blobs.push_back({*blob_name(name), size_of(before, name), size_of(after, name),
                           bytes_changed(old_data, new_data)});
    }
    return d;
}

}  // namespace vnotebook
