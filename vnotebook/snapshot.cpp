#include "vnotebook/snapshot.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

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

std::string now_utc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Puts the finished folder work at target: swapped in atomically where the file system can,
// else the old one is moved aside first. Leaves the old one (if any) at work.
void move_into_place(const std::string& work, const std::string& target) {
    if (!fs::exists(target)) {
        if (::rename(work.c_str(), target.c_str()) != 0) fail_io("cannot save", target);
        return;
    }
    if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return;
    const std::string old = work + "~";
    if (::rename(target.c_str(), old.c_str()) != 0 || ::rename(work.c_str(), target.c_str()) != 0)
        fail_io("cannot save", target);
    ::rename(old.c_str(), work.c_str());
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

}  // namespace

void check_snapshot_name(std::string_view name) {
    if (!plain_name(name))
        throw BadInput("bad snapshot name \"" + std::string(name) +
                       "\" (up to 200 letters, digits, '.', '_' and '-'; not . or ..)");
}

PendingSnapshot::PendingSnapshot(const std::string& machine_dir, std::string_view name,
                                 const MachineFiles& files, NewFiles& batch)
    : machine_dir_(machine_dir), folder_(folder(machine_dir)) {
    check_snapshot_name(name);
    target_ = folder_ + "/" + std::string(name);
    std::error_code ec;
    // A folder made now is a new name in the machine's directory, flushed with the snapshot.
    made_folder_ = fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) throw BadInput("cannot make " + folder_ + ": " + ec.message());
    // The machine's lock is held, so work folders found now were left by a run that died.
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().filename().string().starts_with(kWorkPrefix))
            fs::remove_all(entry.path(), ec);

    std::string work = folder_ + "/" + std::string(kWorkPrefix) + "XXXXXX";
    if (!::mkdtemp(work.data())) fail_io("cannot write in", folder_);
    try {
        fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        json sizes = json::object();
        for (const auto& [file, data] : files) {
            batch.write(work + "/" + file, data);
            sizes[file] = data.size();
        }
        json manifest = {{"format", kFormat}, {"taken", now_utc()}, {"files", sizes}};
        batch.write(work + "/" + std::string(kManifest), manifest.dump(2) + "\n");
    } catch (...) {
        fs::remove_all(work, ec);
        throw;
    }
    work_ = work;
}

PendingSnapshot::~PendingSnapshot() {
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);  // unfinished, or the one it replaced
}

void PendingSnapshot::put_in_place() {
    sync_directory(work_);
    move_into_place(work_, target_);
}

void PendingSnapshot::sync() {
    sync_directory(folder_);
    if (made_folder_) sync_directory(machine_dir_);
}

void save_snapshot(const std::string& machine_dir, std::string_view name,
                   const MachineFiles& files) {
    NewFiles batch;
    PendingSnapshot snapshot(machine_dir, name, files, batch);
    batch.flush();
    snapshot.put_in_place();
    snapshot.sync();
}

MachineFiles snapshot_files(const std::string& machine_dir, std::string_view name,
                            const MachineFiles& machine) {
    check_snapshot_name(name);
    const std::string where = folder(machine_dir) + "/" + std::string(name);
    const std::string label = "snapshot \"" + std::string(name) + "\"";
    if (!fs::is_directory(where)) {
        if (name == kOriginSnapshot) {
            auto settings = machine.at(std::string(kSettingsFile));
            return profile_files(parse_machine_settings(settings, machine_dir).profile);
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
    check_machine_files(files, label);
    return files;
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
