// Where machines live: the path rule for the machine directory, and the directory-backed
// machine with the few extras the `vnotebook` command needs (identity, re-creation, setting
// many properties at once).
//
// A machine directory holds
//   area.bin      the 256 bytes of the product data area, store order
//   machine.json  {"format": 1, "profile": NAME, "properties": {KEY: VALUE, ...},
//                 "blobs": [NAME, ...]} with every property whose value differs from its
//                 default (canonical form) and the blobs the machine wrote ("blobs" only when
//                 there are any)
//   NAME.bin      a blob kept beside the area, the machine's own when machine.json names it
//   lock          taken (shared to read, exclusive to change) for one access, or for a run
//                 until it waits for a key
//   snapshots/    saved copies of the machine (see snapshot.h)
// Durability: area bytes are written in place (one write for the bytes of one store, never
// torn by a killed process), and so is machine.json while it is one sector (it is padded to
// one); otherwise machine.json and blobs are replaced whole (a temporary file written out,
// with the area bytes stored before it, then renamed). Unchanged text is not written again.
// Before the lock is let go, what was written under it is flushed, in one journal commit
// where the file system keeps order (DurableSet): each replaced file, area.bin (fdatasync: its size
// never changes), then the directory, so nothing another process can see is lost by a crash.
// Replacing all the files at once (init, a restore) keeps each file that holds its new bytes
// already and writes one changed file alone; two or more are staged in .restore/ with a list of
// their names, sizes and checksums, written out with them before the first is renamed, and a
// replacement cut short is completed on the next open when every file the list names is whole, else
// discarded.
// Only the files named above are the machine's: nothing else in the directory is removed,
// and a directory holding other files is never taken for a new machine.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vnotebook/area_mapping.h"
#include "vnotebook/durable_file.h"
#include "vnotebook/machine.h"
#include "vnotebook/name_mark.h"
#include "vnotebook/profiles.h"
#include "vnotebook/properties.h"

namespace vnotebook {

class PendingSnapshot;

inline constexpr std::string_view kAreaFile = "area.bin";
inline constexpr std::string_view kSettingsFile = "machine.json";
// The most a machine file may hold: machine.json, and a blob (the largest model data).
inline constexpr size_t kMaxSettingsBytes = size_t{1} << 20;
inline constexpr size_t kMaxBlobBytes = size_t{1} << 24;

// A machine's files by name (area.bin, machine.json, NAME.bin for each blob) with their bytes.
using MachineFiles = std::map<std::string, std::string>;

// What machine.json holds.
struct MachineSettings {
    std::string profile;
    PropertyValues values;
    std::set<std::string> blobs;  // the blobs the machine wrote, by name
};

// Parses the text of a machine.json; BadInput naming path and what is wrong.
MachineSettings parse_machine_settings(const std::string& text, const std::string& path);
// The two readers it tries: the store's own spelling read without a JSON document (nullopt
// for any other text, good or bad), then any spelling through the JSON parser, which also
// words every error. Where the first reads a text, both must read the same settings.
std::optional<MachineSettings> read_plain_machine_settings(std::string_view text);
MachineSettings parse_machine_settings_json(const std::string& text, const std::string& path);

// The files of a machine made anew from the profile; BadInput for an unknown one.
MachineFiles profile_files(std::string_view profile);
// The files of a machine with this area and these properties, made from the profile named.
MachineFiles image_files(std::string_view profile, const MachineImage& image);

// Files that make a machine, with the settings their machine.json holds.
struct CheckedFiles {
    MachineFiles files;
    MachineSettings settings;
};
// BadInput (naming where) unless files make a machine: an area.bin of 256 bytes, a
// machine.json that parses, and otherwise only blobs NAME.bin with good names.
CheckedFiles check_machine_files(MachineFiles files, const std::string& where);

// Throws std::out_of_range unless count bytes from offset lie inside the area.
void check_area_range(size_t offset, size_t count);
// A blob name is letters, digits, '_' and '-' (it names a file), and not "area".
void check_blob_name(std::string_view name);

// $VNOTEBOOK if set, else ${XDG_STATE_HOME:-$HOME/.local/state}/vnotebook/default.
std::string default_machine_dir();

class MachineDirectory : public Machine {
  public:
    // Opens dir, making it (or any of its two files that is missing) from the profile; BadInput
    // for a directory that holds other files and no machine. With keep_lock the lock taken by
    // an access is kept for the next ones until release().
    static std::unique_ptr<MachineDirectory> open(const std::string& dir,
                                                  std::string_view profile_if_new = "default",
                                                  bool keep_lock = false);
    // Opens dir as open() does for a command that changes the machine: the exclusive lock is
    // taken at the open and kept until release(), so the first look and the change are one.
    static std::unique_ptr<MachineDirectory> open_to_change(const std::string& dir);
    // Makes dir anew from the profile: area, properties and blobs all replaced.
    static std::unique_ptr<MachineDirectory> create(const std::string& dir,
                                                    std::string_view profile);
    // Makes dir anew from the files of a machine (checked first: nothing changes when they
    // do not make one).
    static std::unique_ptr<MachineDirectory> create(const std::string& dir, MachineFiles files);

    ~MachineDirectory() override;

    // Flushes what was written and lets the lock go (a run does so while it waits for a key and
    // at its end). The lock is given up even when the flush fails (BadInput).
    void release() const;

    const std::string& path() const { return dir_; }
    // The profile the machine was made from.
    std::string profile() const;

    // Validates every pair before storing any, then stores them in one replacement.
    void set_all(const std::vector<std::pair<std::string, std::string>>& pairs) override;

    // Holds the shared lock while fn looks at the machine's files.
    void inspect(const std::function<void(const MachineFiles&)>& fn) const;
    // Holds the exclusive lock while fn looks at the machine's files (and its snapshots).
    // Files fn returns become the machine's, all or none: each is put in place and every blob
    // not among them removed. The lock is not re-entrant: fn must not call the machine's other
    // members.
    void transact(const std::function<std::optional<CheckedFiles>(const MachineFiles&)>& fn);
    // Saves the machine's files as snapshot name, replacing one of that name (see snapshot.h).
    void save_snapshot(std::string_view name);

    Area area() const override;
    uint8_t area_byte(uint8_t offset) const override;
    void write_area(uint8_t offset, std::span<const uint8_t> bytes) override;
    std::string get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    std::map<std::string, std::string> properties() const override;
    std::vector<uint8_t> blob(std::string_view name) const override;
    void set_blob(std::string_view name, std::span<const uint8_t> bytes) override;

  private:
    using Settings = MachineSettings;
    enum class Held { none, shared, exclusive };
    class Access;
    // The files a replacement puts in place from the stage, and the blobs it removes.
    struct Replacement {
        std::vector<std::string> put, remove;
    };
    MachineDirectory(std::string dir, bool keep_lock);
    static std::unique_ptr<MachineDirectory> open_locked(const std::string& dir,
                                                         std::string_view profile_if_new,
                                                         bool keep_lock, bool exclusive);

    void acquire(bool exclusive) const;
    void unlock() const;
    void forget_area() const;
    // Each under a lock the caller holds (the exclusive one where they write).
    const Settings& read_settings() const;
    // Replaces machine.json, then the files given (written out with it, renamed after it).
    void write_settings(const Settings& s, const std::vector<NamedData>& after = {}) const;
    // Replaces files of the machine whole, to be flushed before the lock is let go.
    void replace_files(const std::vector<NamedData>& files) const;
    // Replaces one file of the machine in set: written over in place when it is one sector at
    // most and keeps its size, as a store is, else by a temporary renamed over it.
    void replace_one(DurableSet& set, const std::string& name, std::string_view data) const;
    int area_fd(bool to_write) const;
    const Area& read_area() const;
    MachineFiles read_files() const;
    void repair(std::string_view profile) const;
    void make_missing_files(std::string_view profile) const;
    // With a snapshot name, the files are saved as that snapshot too, in the same commit.
    void put_files(CheckedFiles next, std::string_view snapshot = {}) const;
    // Stages the files r puts, with its commit list, and carries the replacement out.
    void stage(Replacement r, const MachineFiles& files, DurableSet& set,
               std::optional<PendingSnapshot>& saved) const;
    // A replacement cut short is completed when committed and every file its list names
    // reached the disk whole, else discarded.
    void finish_replacement() const;
    std::optional<Replacement> committed_replacement() const;
    // Renames the staged files into place in set, machine.json last, and removes the blobs.
    void carry_out(Replacement r, DurableSet& set) const;
    std::string file(std::string_view name) const { return dir_ + "/" + std::string(name); }

    int lock_fd() const;

    std::string dir_;
    const bool keep_lock_;
    // The open lock file (-1 in it: a read-only machine without one) and the process that
    // opened it, the lock held on it, and what was written under it and is not yet flushed.
    mutable std::unique_ptr<Fd> lock_;
    mutable unsigned lock_forks_ = 0;  // the forks seen when the lock file was opened
    mutable Held held_ = Held::none;
    mutable NameMark mark_;  // of the lock held
    mutable DurableSet unflushed_{&mark_};
    // area.bin open and as read under the lock held.
    mutable std::unique_ptr<Fd> area_file_;
    mutable AreaMapping area_map_;  // of area_file_, for stores of one byte
    mutable bool area_writable_ = false;
    mutable std::optional<Area> area_;
    // machine.json as last parsed: a read that finds the same bytes skips the parse, and no
    // read is needed while the lock it was read under is held.
    mutable std::string cached_json_;
    mutable std::unique_ptr<Settings> cached_;
    mutable bool settings_current_ = false;
};

}  // namespace vnotebook
