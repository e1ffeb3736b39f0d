#include "vnotebook/machine_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "vnotebook/profiles.h"
#include "vnotebook/properties.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFormat = 1;
constexpr std::string_view kAreaFile = "area.bin";
constexpr std::string_view kSettingsFile = "machine.json";
constexpr std::string_view kLockFile = "lock";
constexpr std::string_view kBlobSuffix = ".bin";

[[noreturn]] void fail_io(const std::string& what, const std::string& path) {
    throw BadInput(what + " " + path + ": " + std::strerror(errno));
}

// Closes on every path out.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole file, or nullopt when it does not exist.
std::optional<std::string> read_file(const std::string& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail_io("cannot open", path);
    }
    std::string data;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_io("cannot read", path);
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
}

// Replaces dir/name whole: a temporary file beside it, flushed to disk, renamed over it, and
// the directory flushed so the rename itself survives a crash.
void replace_file(const std::string& dir, std::string_view name, std::string_view data) {
    std::string path = dir + "/" + std::string(name);
    std::string tmp = dir + "/." + std::string(name) + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) fail_io("cannot write", path);
    bool ok;
    {
        Fd f(fd);
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            done += static_cast<size_t>(n);
        }
        ok = done == data.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    }
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        fail_io("cannot write", path);
    }
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0 || ::fsync(d.fd) != 0) fail_io("cannot flush", dir);
}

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

// ---------------------------------------------------------------------------------------

struct MachineDirectory::Settings {
    std::string profile;
    PropertyValues values;
};

// flock on the lock file for the length of one access. The file is opened per access, so a
// forked process never shares its lock with its parent.
class MachineDirectory::Lock {
  public:
    Lock(const MachineDirectory& m, bool exclusive) : fd_(open_lock(m)) {
        while (::flock(fd_.fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) fail_io("cannot lock", m.file(kLockFile));
    }

  private:
    static int open_lock(const MachineDirectory& m) {
        std::string path = m.file(kLockFile);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A machine on a read-only medium can still be read.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail_io("cannot open", path);
        return fd;
    }
    Fd fd_;  // closing it releases the lock
};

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
    remove_orphans(dir);
    m->make_missing_files(profile_if_new);
    m->read_settings();  // bad files are reported now, before any tool runs
    m->read_area();
    return m;
}

std::unique_ptr<MachineDirectory> MachineDirectory::create(const std::string& dir,
                                                           std::string_view profile) {
    MachineImage image = profile_image(profile);  // an unknown name changes nothing
    std::unique_ptr<MachineDirectory> m(new MachineDirectory(make_directory(dir)));
    Lock lock(*m, true);
    remove_orphans(dir);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(kBlobSuffix) && name != kAreaFile) fs::remove(entry.path(), ec);
    }
    replace_file(dir, kAreaFile, as_text(image.area));
    m->write_settings({std::string(profile), image.properties});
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

    auto bad = [&](const std::string& what) { return BadInput(path + ": " + what); };
    json j;
    try {
        j = json::parse(*text);
    } catch (const json::parse_error& e) {
        std::string msg = e.what();
        throw bad("does not parse: " + msg.substr(msg.find(']') + 2));
    }
    if (!j.is_object()) throw bad("expected an object");
    Settings s;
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
    cached_json_ = std::move(*text);
    cached_ = std::make_unique<Settings>(std::move(s));
    return *cached_;
}

void MachineDirectory::write_settings(const Settings& s) const {
    json props = json::object();
    for (const auto& [k, v] : s.values.changed()) props[k] = v;
    json j = {{"format", kFormat}, {"profile", s.profile}, {"properties", props}};
    replace_file(dir_, kSettingsFile, j.dump(2) + "\n");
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
