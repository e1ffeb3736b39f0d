// What changed between two states of a machine: the profile it names, the area byte by byte,
// the properties value by value (defaults counted as values), and the blobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vnotebook/machine_store.h"

namespace vnotebook {

struct ByteChange {
    uint8_t offset, before, after;
};

struct ValueChange {
    std::string key, before, after;
};

struct BlobChange {
    std::string name;
    std::optional<size_t> before_size, after_size;  // nullopt: no such blob
    size_t bytes_changed;  // differing bytes where both have them, plus the length difference
};

struct MachineDiff {
    std::optional<ValueChange> profile;
    std::vector<ByteChange> area;
    std::vector<ValueChange> properties;
    std::vector<BlobChange> blobs;

    bool empty() const { return !profile && area.empty() && properties.empty() && blobs.empty(); }
};

// Both must be checked machine files (check_machine_files).
MachineDiff diff_machines(const MachineFiles& before, const MachineFiles& after);

}  // namespace vnotebook
