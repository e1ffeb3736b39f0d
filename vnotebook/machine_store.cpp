#include "vnotebook/machine_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "vnotebook/durable_file.h"
#include "vnotebook/profiles.h"
#include "vnotebook/snapshot.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFormat = 1;
constexpr std::string_view kLockFile = "lock";
constexpr std::string_view kBlobSuffix = ".bin";
constexpr std::string_view kStaging = ".restore";  // the new set of files of a replacement
constexpr std::string_view kCommit = "commit";     // in it: their names, written last

std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A temporary file of replace_file(). Every write holds the exclusive lock, so one found while
// holding it was left by a writer that died.
bool orphan(const std::string& name) {
    return name.starts_with('.') &&
           (name.find(".bin.") != std::string::npos || name.find(".json.") != std::string::npos);
}

void remove_orphans(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (orphan(entry.path().filename().string())) fs::remove(entry.path(), ec);
}

const std::string& make_directory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir))
        throw BadInput("cannot use " + dir + " as a machine directory" +
                       (ec ? ": " + ec.message() : ": not a directory"));
    return dir;
}

bool blob_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

void check_area_range(size_t offset, size_t count) {
    if (offset > Area().size() || count > Area().size() - offset)
        throw std::out_of_range("area write outside 00h-FFh");
}

void check_blob_name(std::string_view name) {
    bool ok = !name.empty() && name != "area";
    for (char c : name) ok = ok && blob_char(c);
    if (!ok) throw BadInput("bad blob name \"" + std::string(name) + "\"");
}

std::string default_machine_dir() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (std::string dir = env("VNOTEBOOK"); !dir.empty()) return dir;
    std::string state = env("XDG_STATE_HOME");
    // A relative XDG path is invalid and to be ignored.
    if (state.empty() || state.front() != '/') {
        std::string home = env("HOME");
        if (home.empty()) throw BadInput("neither VNOTEBOOK nor HOME is set");
        state = home + "/.local/state";
    }
    return state + "/vnotebook/default";
}

namespace {

std::string settings_json(const MachineSettings& s) {
    json props = json::object();
    for (const auto& [k, v] : s.values.changed()) props[k] = v;
    json j = {{"format", kFormat}, {"profile", s.profile}, {"properties", props}};
    return j.dump(2) + "\n";
}

// "NAME.bin" gives NAME for a good blob name, else nullopt (area.bin, temporaries, strays).
std::optional<std::string> blob_of(const std::string& file) {
    if (!file.ends_with(kBlobSuffix) || file == kAreaFile) return std::nullopt;
    std::string name = file.substr(0, file.size() - kBlobSuffix.size());
    bool ok = !name.empty();
    for (char c : name) ok = ok && blob_char(c);
    return ok ? std::optional(name) : std::nullopt;
}

bool machine_file_name(const std::string& file) {
    return file == kAreaFile || file == kSettingsFile || blob_of(file).has_value();
}

}  // namespace

MachineSettings parse_machine_settings(const std::string& text, const std::string& path) {
    auto bad = [&](const std::string& what) { return BadInput(path + ": " + what); };
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number out of range
        std::string msg = e.what();
        throw bad("does not parse: " + msg.substr(msg.find(']') + 2));
    }
    if (!j.is_object()) throw bad("expected an object");
    MachineSettings s;
    for (const auto& [key, value] : j.items()) {
        if (key == "format") {
            if (!value.is_number_integer()) throw bad("key \"format\" must be a number");
            if (value.get<int64_t>() != kFormat)
                throw bad("format " + value.dump() + " is not known (1 is)");
        } else if (key == "profile") {
            if (!value.is_string()) throw bad("key \"profile\" must be a string");
            s.profile = value.get<std::string>();
        } else if (key == "properties") {
            if (!value.is_object()) throw bad("key \"properties\" must be an object");
            for (const auto& [pk, pv] : value.items()) {
                if (!pv.is_string()) throw bad("key \"properties." + pk + "\" must be a string");
                try {
                    s.values.set(pk, pv.get<std::string>());
                } catch (const BadInput& e) {
                    throw bad("key \"properties." + pk + "\": " + e.what());
                }
            }
        } else {
            throw bad("unknown key \"" + key + "\" (valid: format, profile, properties)");
        }
    }
    if (!j.contains("format")) throw bad("key \"format\" missing");
    return s;
}

MachineFiles profile_files(std::string_view profile) {
    return image_files(profile, profile_image(profile));
}

MachineFiles image_files(std::string_view profile, const MachineImage& image) {
    return {{std::string(kAreaFile), std::string(as_text(image.area))},
            {std::string(kSettingsFile), settings_json({std::string(profile), image.properties})}};
}

void check_machine_files(const MachineFiles& files, const std::string& where) {
    auto area = files.find(std::string(kAreaFile));
    if (area == files.end()) throw BadInput(where + ": area.bin missing");
    if (area->second.size() != Area().size())
        throw BadInput(where + ": area.bin has " + std::to_string(area->second.size()) +
                       " bytes, expected 256");
    auto settings = files.find(std::string(kSettingsFile));
    if (settings == files.end()) throw BadInput(where + ": machine.json missing");
    parse_machine_settings(settings->second, where + "/machine.json");
    for (const auto& [name, data] : files)
        if (!machine_file_name(name))
            throw BadInput(where + ": \"" + name + "\" is not a file of a machine");
}

// ---------------------------------------------------------------------------------------

// flock on the lock file for the length of one access. The lock file stays open for the
// process's accesses; a forked child opens its own, so it never shares its parent's lock.
class MachineDirectory::Lock {
  public:
    Lock(const MachineDirectory& m, bool exclusive) : fd_(m.lock_fd()) {
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) fail_io("cannot lock", m.file(kLockFile));
    }
    ~Lock() { ::flock(fd_, LOCK_UN); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    int fd_;
};

int MachineDirectory::lock_fd() const {
    if (lock_ && lock_pid_ == ::getpid()) return lock_->fd;
    std::string path = file(kLockFile);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A machine on a read-only medium can still be read.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_io("cannot open", path);
    lock_ = std::make_unique<Fd>(fd);
    lock_pid_ = ::getpid();
    return fd;
}

MachineDirectory::MachineDirectory(std::string dir) : dir_(std::move(dir)) {}
MachineDirectory::~MachineDirectory() = default;

std::unique_ptr<Machine> Machine::open_directory(const std::string& dir,
                                                 std::string_view profile_if_new) {
    return MachineDirectory::open(dir, profile_if_new);
}

std::unique_ptr<MachineDirectory> MachineDirectory::open(const std::string& dir,
                                                         std::string_view profile_if_new) {
    std::unique_ptr<MachineDirectory> m(new MachineDirectory(make_directory(dir)));
    Lock lock(*m, true);
    m->finish_replacement();
    remove_orphans(dir);
    m->make_missing_files(profile_if_new);
    m->read_settings();  // bad files are reported now, before any tool runs
    m->read_area();
    return m;
}

std::unique_ptr<MachineDirectory> MachineDirectory::create(const std::string& dir,
                                                           std::string_view profile) {
    return create(dir, profile_files(profile));  // an unknown name changes nothing
}

std::unique_ptr<MachineDirectory> MachineDirectory::create(const std::string& dir,
                                                           const MachineFiles& files) {
    check_machine_files(files, dir);
    std::unique_ptr<MachineDirectory> m(new MachineDirectory(make_directory(dir)));
    Lock lock(*m, true);
    m->finish_replacement();
    remove_orphans(dir);
    m->put_files(files);
    // The state it was made in, for diffs and restores.
    save_snapshot(dir, kOriginSnapshot, files);
    return m;
}

// machine.json marks a finished machine, so it is written last.
void MachineDirectory::make_missing_files(std::string_view profile) const {
    bool have_settings = fs::exists(file(kSettingsFile));
    std::string name = have_settings ? read_settings().profile : std::string(profile);
    if (!fs::exists(file(kAreaFile))) {
        // A machine.json from elsewhere may name a profile this build lacks.
        bool known = false;
        for (const ProfileInfo& p : profiles()) known = known || p.name == name;
        replace_file(dir_, kAreaFile, as_text(profile_image(known ? name : profile).area));
    }
    if (!have_settings) write_settings({name, profile_image(name).properties});
}

const MachineDirectory::Settings& MachineDirectory::read_settings() const {
    const std::string path = file(kSettingsFile);
    auto text = read_file(path);
    if (!text) throw BadInput(path + ": missing");
    if (cached_ && *text == cached_json_) return *cached_;
    Settings s = parse_machine_settings(*text, path);
    cached_json_ = std::move(*text);
    cached_ = std::make_unique<Settings>(std::move(s));
    return *cached_;
}

void MachineDirectory::write_settings(const Settings& s) const {
    replace_file(dir_, kSettingsFile, settings_json(s));
}

Area MachineDirectory::read_area() const {
    const std::string path = file(kAreaFile);
    auto data = read_file(path);
    if (!data) throw BadInput(path + ": missing");
    Area a;
    if (data->size() != a.size())
        throw BadInput(path + ": " + std::to_string(data->size()) + " bytes, expected 256");
    std::copy(data->begin(), data->end(), a.begin());
    return a;
}

MachineFiles MachineDirectory::read_files() const {
    read_settings();  // reported when bad
    const Area a = read_area();
    MachineFiles files = {{std::string(kAreaFile), std::string(as_text(a))},
                          {std::string(kSettingsFile), cached_json_}};
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::string name = entry.path().filename().string();
        if (blob_of(name) && entry.is_regular_file())
            if (auto data = read_file(entry.path().string())) files[name] = std::move(*data);
    }
    return files;
}

// Stages the whole set and commits it by its list of names; from then on the replacement
// is carried through, if not now then by the next open.
void MachineDirectory::put_files(const MachineFiles& files) const {
    check_machine_files(files, dir_);
    const std::string stage = file(kStaging);
    std::error_code ec;
    fs::remove_all(stage, ec);
    make_new_directory(stage);
    try {
        std::string names;
        for (const auto& [name, data] : files) {
            write_new_file(stage + "/" + name, data);
            names += name + "\n";
        }
        sync_directory(stage);
        write_new_file(stage + "/" + std::string(kCommit), names);
        sync_directory(stage);
    } catch (...) {
        fs::remove_all(stage, ec);
        throw;
    }
    finish_replacement();
}

void MachineDirectory::finish_replacement() const {
    const std::string stage = file(kStaging);
    std::error_code ec;
    if (!fs::exists(stage)) return;
    auto list = read_file(stage + "/" + std::string(kCommit));
    if (!list) {  // never committed: the old files stand
        fs::remove_all(stage, ec);
        return;
    }
    std::vector<std::string> names;
    std::istringstream lines(*list);
    for (std::string n; std::getline(lines, n);)
        if (machine_file_name(n)) names.push_back(n);
    // machine.json marks a finished machine, so it goes last.
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& n) { return n != kSettingsFile; });
    for (const std::string& n : names) {
        const std::string from = stage + "/" + n;
        if (fs::exists(from) && ::rename(from.c_str(), file(n).c_str()) != 0)
            fail_io("cannot put in place", file(n));
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::string n = entry.path().filename().string();
        if (blob_of(n) && std::ranges::find(names, n) == names.end()) fs::remove(entry.path());
    }
    sync_directory(dir_);
    fs::remove_all(stage, ec);
}

std::string MachineDirectory::profile() const {
    Lock lock(*this, false);
    return read_settings().profile;
}

Area MachineDirectory::area() const {
    Lock lock(*this, false);
    return read_area();
}

void MachineDirectory::write_area(uint8_t offset, std::span<const uint8_t> bytes) {
    check_area_range(offset, bytes.size());
    Lock lock(*this, true);
    Area a = read_area();
    std::copy(bytes.begin(), bytes.end(), a.begin() + offset);
    replace_file(dir_, kAreaFile, as_text(a));
}

std::string MachineDirectory::get(std::string_view key) const {
    Lock lock(*this, false);
    return read_settings().values.get(key);
}

void MachineDirectory::set(std::string_view key, std::string_view value) {
    set_all({{std::string(key), std::string(value)}});
}

void MachineDirectory::set_all(const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [k, v] : pairs) check_property(k, v);
    Lock lock(*this, true);
    Settings s = read_settings();
    for (const auto& [k, v] : pairs) s.values.set(k, v);
    write_settings(s);
}

void MachineDirectory::inspect(const std::function<void(const MachineFiles&)>& fn) const {
    Lock lock(*this, false);
    fn(read_files());
}

void MachineDirectory::transact(
    const std::function<std::optional<MachineFiles>(const MachineFiles&)>& fn) {
    Lock lock(*this, true);
    finish_replacement();
    if (auto replacement = fn(read_files())) put_files(*replacement);
}

std::map<std::string, std::string> MachineDirectory::properties() const {
    Lock lock(*this, false);
    return read_settings().values.all();
}

std::vector<uint8_t> MachineDirectory::blob(std::string_view name) const {
    check_blob_name(name);
    Lock lock(*this, false);
    auto data = read_file(file(std::string(name) + std::string(kBlobSuffix)));
    if (!data) return {};
    return {data->begin(), data->end()};
}

void MachineDirectory::set_blob(std::string_view name, std::span<const uint8_t> bytes) {
    check_blob_name(name);
    Lock lock(*this, true);
    replace_file(dir_, std::string(name) + std::string(kBlobSuffix), as_text(bytes));
}

}  // namespace vnotebook
