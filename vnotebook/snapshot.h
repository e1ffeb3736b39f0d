// Snapshots: whole copies of a machine (area.bin, machine.json and every blob) kept in its
// directory as snapshots/NAME/ with a manifest (format, time taken, file sizes), so that a
// batch file can be rehearsed and rolled back. A snapshot is written beside its place and
// renamed into it: it is there whole or not at all. The caller holds the machine's lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vnotebook/machine_store.h"

namespace vnotebook {

// The state the machine was made in: kept by `vnotebook init`; a machine made on first use
// was made from its profile alone, which then stands for it.
inline constexpr std::string_view kOriginSnapshot = "origin";

// BadInput unless name is a plain name: up to 200 letters, digits, '.', '_' and '-', not "."
// or "..".
void check_snapshot_name(std::string_view name);

// A snapshot saved in steps, so that it reaches the disk with other writes: its files are
// written into a set; once the set is written out, the snapshot is put in place and its
// folders named for the set's flush. When it ends, an unfinished one is removed; the one it
// replaced stays as the work folder the next save writes over. A snapshot of that name that
// holds these files already keeps them, and gets only its new manifest.
class PendingSnapshot {
  public:
    PendingSnapshot(const std::string& machine_dir, std::string_view name,
                    const MachineFiles& files, DurableSet& set);
    PendingSnapshot(const PendingSnapshot&) = delete;
    PendingSnapshot& operator=(const PendingSnapshot&) = delete;
    ~PendingSnapshot();

    void put_in_place(DurableSet& set);
    // Whether put_in_place renames anything (a snapshot of these files may be there whole).
    bool renames() const { return !work_.empty() || !manifest_.empty(); }

  private:
    void keep_in_place(const MachineFiles& files, const std::string& manifest, DurableSet& set);

    std::string machine_dir_, folder_, target_;
    std::string work_;                // the folder written, until it is put in place
    std::string manifest_;            // the new manifest of a snapshot kept in place, until renamed
    std::vector<std::string> names_;  // its files, the manifest last
    bool made_folder_ = false;
    bool in_order_ = false;  // the file system keeps the order of its writes
};

// The files of snapshot name, checked: BadInput for an unknown name, a snapshot of another
// format or one whose files are missing, cut short or do not make a machine. `machine` is
// the machine's present files, whose profile stands for an origin never saved.
CheckedFiles snapshot_files(const std::string& machine_dir, std::string_view name,
                            const MachineFiles& machine);

struct SnapshotInfo {
    std::string name;
    std::string taken;  // UTC, 2024-05-01T09:30:00Z
};

// Every snapshot saved, by name.
std::vector<SnapshotInfo> list_snapshots(const std::string& machine_dir);

}  // namespace vnotebook
