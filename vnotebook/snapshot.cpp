#include "vnotebook/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "vnotebook/durable_file.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFormat = 1;
constexpr std::string_view kFolder = "snapshots";
constexpr std::string_view kManifest = "manifest.json";
// Work folders start with a character no snapshot name has, so they never meet one.
constexpr std::string_view kWorkPrefix = ".~";
// A new manifest for a snapshot kept in place is the work file ".~manifest.XXXXXX".
constexpr std::string_view kWorkManifest = "~manifest";

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A name becomes a folder name behind the work prefix; file systems hold 255 bytes.
constexpr size_t kMaxNameLength = 200;

bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
    for (char c : name)
        if (!name_char(c)) return false;
    return true;
}

std::string folder(const std::string& machine_dir) {
    return machine_dir + "/" + std::string(kFolder);
}

// From the calendar arithmetic alone: the C library's conversions read the local time zone's
// file first, which a UTC stamp never needs.
std::string now_utc() {
    namespace chrono = std::chrono;
    const auto now = chrono::floor<chrono::seconds>(chrono::system_clock::now());
    const auto day = chrono::floor<chrono::days>(now);
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss time(now - day);
    char buf[80];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

// The machine's lock is held, so work folders and files found now were left by an earlier
// save. One folder is kept for the next save to write over (its files' blocks are used again,
// not freed and taken anew, which costs far more); every other one is removed. Returns the
// folder kept, or "" for none.
std::string keep_one_work_folder(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) fail_io("cannot make", folder);  // a file in the way: "Not a directory"
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name).starts_with(kWorkPrefix)) left.emplace_back(e->d_name);
    ::closedir(d);
    std::string kept;
    std::error_code ec;
    for (const std::string& name : left) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (kept.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            kept = path;
        else
            fs::remove_all(path, ec);
    }
    return kept;
}

// A work folder for names: the one an earlier save left, holding no other entry, else a new one.
std::string work_folder(const std::string& folder, const std::string& left,
                        const std::vector<std::string>& names) {
    if (!left.empty()) {
        std::vector<std::string> others;
        for (const auto& e : fs::directory_iterator(left))
            if (std::ranges::find(names, e.path().filename().string()) == names.end())
                others.push_back(e.path());
        for (const std::string& other : others) fs::remove_all(other);
        return left;
    }
    std::string work = folder + "/" + std::string(kWorkPrefix) + "XXXXXX";
    if (!::mkdtemp(work.data())) fail_io("cannot write in", folder);
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return work;
}

// path with data in set: kept when it holds them already, written over in place when it is a
// file of that size, else anew. A file kept is flushed with the set only where the machine's
// mark cannot vouch for it: a save flushes its files before it lets the lock go, and one killed
// before that leaves the mark set, so that whoever took the lock next flushed them. Where the
// file system keeps order it is written out with the set, as a save killed before its commit
// may have left it in memory only.
void write_over(DurableSet& set, const std::string& path, std::string_view data, bool in_order) {
    if (holds_bytes(path, data)) {
        if (in_order || !set.names_on_disk()) set.add_existing(path);
        return;
    }
    if (set.overwrite(path, data)) return;
    fs::remove_all(path);
    set.write(path, data);
}

// Puts the finished folder work at target, in set: swapped in atomically where the file system
// can, else the old one is moved aside first. An old one is left at work.
void move_into_place(DurableSet& set, const std::string& work, const std::string& target) {
    if (set.exchange(work, target)) return;
    // The first of its name, or a file system that cannot swap.
    const std::string old = work + "~";
    const bool replacing = ::rename(target.c_str(), old.c_str()) == 0;
    if (!replacing && errno != ENOENT) fail_io("cannot save", target);
    try {
        set.rename(work, target);
    } catch (const BadInput&) {
        if (replacing) ::rename(old.c_str(), target.c_str());  // the old one back in its place
        throw;
    }
    if (replacing) ::rename(old.c_str(), work.c_str());
}

json read_manifest(const std::string& where, std::string_view name) {
    const std::string label = "snapshot \"" + std::string(name) + "\"";
    auto text = read_file(where + "/" + std::string(kManifest), kMaxSettingsBytes);
    if (!text) throw BadInput(label + ": manifest.json missing");
    json m = json::parse(*text, nullptr, false);
    if (!m.is_object() || !m.contains("format") || !m["format"].is_number_integer())
        throw BadInput(label + ": manifest.json is not a snapshot manifest");
    if (m["format"].get<int64_t>() != kFormat)
        throw BadInput(label + " has format " + m["format"].dump() + ", this build knows " +
                       std::to_string(kFormat));
    if (!m.contains("files") || !m["files"].is_object())
        throw BadInput(label + ": manifest.json lists no files");
    return m;
}

std::string manifest_text(const MachineFiles& files) {
    json sizes = json::object();
    for (const auto& [file, data] : files) sizes[file] = data.size();
    return json{{"format", kFormat}, {"taken", now_utc()}, {"files", sizes}}.dump(2) + "\n";
}

// Whether the snapshot at target, a folder and not a link to one, lists exactly these files
// and holds each with these bytes.
bool holds_snapshot(const std::string& target, std::string_view name, const MachineFiles& files) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    json listed;
    try {
        listed = read_manifest(target, name)["files"];
    } catch (const BadInput&) {
        return false;
    }
    if (listed.size() != files.size()) return false;
    for (const auto& [file, data] : files)
        if (!listed.contains(file) || !holds_bytes(target + "/" + file, data)) return false;
    return true;
}

}  // namespace

void check_snapshot_name(std::string_view name) {
    if (!plain_name(name))
        throw BadInput("bad snapshot name \"" + std::string(name) +
                       "\" (up to 200 letters, digits, '.', '_' and '-'; not . or ..)");
}

PendingSnapshot::PendingSnapshot(const std::string& machine_dir, std::string_view name,
                                 const MachineFiles& files, DurableSet& set)
    : machine_dir_(machine_dir), folder_(folder(machine_dir)) {
    check_snapshot_name(name);
    target_ = folder_ + "/" + std::string(name);
    set.naming();  // the folder of snapshots, a work folder
    // A folder made now is a new name in the machine's directory, flushed with the snapshot.
    made_folder_ = ::mkdir(folder_.c_str(), 0755) == 0;
    if (!made_folder_ && errno != EEXIST) fail_io("cannot make", folder_);
    const std::string left = made_folder_ ? "" : keep_one_work_folder(folder_);
    in_order_ = keeps_order(folder_);
    for (const auto& [file, data] : files) names_.push_back(file);
    names_.emplace_back(kManifest);
    const std::string manifest = manifest_text(files);
    if (holds_snapshot(target_, name, files)) {
        keep_in_place(files, manifest, set);
        return;
    }
    // A folder left unfinished is removed: the destructor of a constructor that throws never runs.
    auto discard = [&] {
        std::error_code ec;
        if (!work_.empty()) fs::remove_all(work_, ec);
    };
    try {
        work_ = work_folder(folder_, left, names_);
        for (const auto& [file, data] : files) write_over(set, work_ + "/" + file, data, in_order_);
        write_over(set, work_ + "/" + std::string(kManifest), manifest, in_order_);
    } catch (const fs::filesystem_error& e) {
        discard();
        throw BadInput("cannot write in " + folder_ + ": " + e.code().message());
    } catch (...) {
        discard();
        throw;
    }
}

// The snapshot there holds the files already: they stay, and only a manifest that differs (the
// time taken) is replaced. Its new copy is a work file, which the next save removes if this run
// dies. A save writes its files out before its rename, so where the file system keeps order the
// folder's flush alone makes the kept files durable, a save that died before its flush
// included (see put_in_place). Elsewhere a save flushes each file before its rename, so the kept
// files need a flush only where the machine's mark cannot vouch that the save that named them
// finished.
void PendingSnapshot::keep_in_place(const MachineFiles& files, const std::string& manifest,
                                    DurableSet& set) {
    const std::string at = target_ + "/" + std::string(kManifest);
    const bool same_manifest = holds_bytes(at, manifest);
    if (!same_manifest) manifest_ = set.write_temporary(folder_, kWorkManifest, manifest);
    if (in_order_ || set.names_on_disk()) return;
    for (const auto& [file, data] : files) set.add_existing(target_ + "/" + file);
    if (same_manifest) set.add_existing(at);
}

PendingSnapshot::~PendingSnapshot() {
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);  // unfinished
    if (!manifest_.empty()) ::unlink(manifest_.c_str());
}

// Every change to a snapshot ends with a rename in the folder of snapshots, after its files
// were written out. Where the file system keeps order, that folder's flush commits the rename
// with everything before it (a run that died before its flush included), so the snapshot's
// files and folder need no flush of their own.
void PendingSnapshot::put_in_place(DurableSet& set) {
    // Elsewhere the set flushes the folders a rename counts on (DurableSet::rename); a snapshot
    // left as it is may be one a save killed before its flush renamed, unless the machine's
    // mark vouches for its name.
    const bool renamed = renames();
    if (!manifest_.empty())
        set.rename(std::exchange(manifest_, {}), target_ + "/" + std::string(kManifest));
    else if (!work_.empty())
        move_into_place(set, std::exchange(work_, {}), target_);
    if (in_order_)
        for (const std::string& name : names_) set.leave(target_ + "/" + name);
    if (in_order_ || (!renamed && !set.names_on_disk())) set.directory(folder_);
    if (made_folder_) set.directory(machine_dir_);
}

CheckedFiles snapshot_files(const std::string& machine_dir, std::string_view name,
                            const MachineFiles& machine) {
    check_snapshot_name(name);
    const std::string where = folder(machine_dir) + "/" + std::string(name);
    const std::string label = "snapshot \"" + std::string(name) + "\"";
    if (!fs::is_directory(where)) {
        if (name == kOriginSnapshot) {
            auto settings = machine.at(std::string(kSettingsFile));
            return check_machine_files(
                profile_files(parse_machine_settings(settings, machine_dir).profile), label);
        }
        throw BadInput("no " + label + " (see: vnotebook snapshots)");
    }
    json manifest = read_manifest(where, name);
    MachineFiles files;
    for (const auto& [file, size] : manifest["files"].items()) {
        // Names come from a file: nothing that leaves the folder.
        if (file.empty() || file.starts_with('.') || file.find('/') != std::string::npos ||
            !size.is_number_unsigned())
            throw BadInput(label + ": manifest.json names a bad file \"" + file + "\"");
        auto data = read_file(where + "/" + file, kMaxBlobBytes);
        if (!data) throw BadInput(label + ": " + file + " missing");
        if (data->size() != size.get<uint64_t>())
            throw BadInput(label + ": " + file + " has " + std::to_string(data->size()) +
                           " bytes, the manifest says " + size.dump());
        files[file] = std::move(*data);
    }
    return check_machine_files(std::move(files), label);
}

std::vector<SnapshotInfo> list_snapshots(const std::string& machine_dir) {
    std::vector<SnapshotInfo> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(machine_dir), ec)) {
        std::string name = entry.path().filename().string();
        if (!plain_name(name) || !entry.is_directory()) continue;
        std::string taken = "?";
        try {
            json m = read_manifest(entry.path().string(), name);
            if (m.contains("taken") && m["taken"].is_string()) taken = m["taken"];
        } catch (const BadInput&) {
            taken = "(unreadable)";
        }
        out.push_back({name, taken});
    }
    std::ranges::sort(out, {}, &SnapshotInfo::name);
    return out;
}

}  // namespace vnotebook
