// The changed bytes of the area grouped by field: one change for each run of bytes that the
// same fields of the tools' tables hold, so a rewritten 10-byte tag is one change, not ten.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/area_map.h"
#include "vnotebook/machine_diff.h"

namespace cli {

struct FieldChange {
    uint8_t first, last;  // the bytes of the run, both included
    std::string owners;   // "tesskar: Serial Number, dovel: Serial Number"; empty: no field
    // The run's values: as text in double quotes where both are printable ASCII (00h bytes
    // at the end left out) and the run is a field of more than a byte, else as hex bytes.
    std::string before, after;
};

// changes: the changed bytes, in offset order; after: the area as it is now. Bytes of no field
// are grouped only where they change side by side.
std::vector<FieldChange> changes_by_field(std::span<const vnotebook::ByteChange> changes,
                                          const vnotebook::Area& after,
                                          std::span<const ToolFields> maps);

}  // namespace cli
