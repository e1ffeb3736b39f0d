#include "vnotebook/machine_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "pc/text_stream.h"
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
constexpr std::string_view kCommit = "commit";     // in it: their names and checksums

std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A temporary file of replace_files(): ".NAME.json.XXXXXX" or ".NAME.bin.XXXXXX", six letters
// or digits from mkostemp. Every write holds the exclusive lock, so one found while holding it
// was left by a writer that died; any other dot file is the user's and stays.
bool orphan(std::string_view name) {
    constexpr size_t kUnique = 6;
    if (!name.starts_with('.') || name.size() < kUnique + 2) return false;
    const std::string_view unique = name.substr(name.size() - kUnique);
    const std::string_view kept = name.substr(1, name.size() - kUnique - 2);
    constexpr std::string_view kLettersAndDigits =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return name[name.size() - kUnique - 1] == '.' &&
           unique.find_first_not_of(kLettersAndDigits) == std::string_view::npos &&
           (kept.ends_with(".json") || kept.ends_with(kBlobSuffix));
}

// Calls fn with the name of each entry of dir but "." and ".."; none when it cannot be read.
// Every open looks, so this is the plain system listing, with no path built per entry.
template <typename Fn>
void for_each_name(const std::string& dir, Fn&& fn) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") fn(n);
    }
    ::closedir(d);
}

void remove_orphans(const std::string& dir) {
    std::vector<std::string> found;
    for_each_name(dir, [&](std::string_view n) {
        if (orphan(n)) found.emplace_back(n);
    });
    std::error_code ec;
    for (const std::string& n : found) fs::remove(fs::path(dir) / n, ec);
}

// What one look at the directory finds: whether it is a machine, and what an open must mend.
struct DirectoryState {
    bool machine = false;  // holds a file of a machine
    bool other = false;    // holds anything else
    bool area = false, settings = false, stage = false, orphans = false;

    bool needs_repair() const { return !area || !settings || stage || orphans; }
};

DirectoryState look_at(const std::string& dir) {
    DirectoryState d;
    for_each_name(dir, [&](std::string_view n) {
        d.area = d.area || n == kAreaFile;
        d.settings = d.settings || n == kSettingsFile;
        d.stage = d.stage || n == kStaging;
        d.orphans = d.orphans || orphan(n);
        const bool own = n == kAreaFile || n == kSettingsFile || n == kLockFile || n == kStaging;
        d.machine = d.machine || own;
        d.other = d.other || !own;
    });
    return d;
}

// The directory, made when missing; BadInput when it is not one, or holds files and no machine
// (a machine made there would take them for its own).
const std::string& make_directory(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir))
            throw BadInput("cannot use " + dir + " as a machine directory" +
                           (ec ? ": " + ec.message() : ": not a directory"));
    }
    // The lock file is a machine's own: a directory that holds one passes the look, which is
    // spared (an open looks again under the lock).
    const std::string lock = dir + "/" + std::string(kLockFile);
    if (::lstat(lock.c_str(), &st) == 0) return dir;
    const DirectoryState d = look_at(dir);
    if (d.other && !d.machine)
        throw BadInput("cannot use " + dir +
                       " as a machine directory: it holds other files and no machine");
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

// machine.json is padded with blanks to one disk sector while its text fits in one, so that a
// change that keeps it there is one write in place (replace_one), as a store is.
constexpr size_t kSettingsSector = 512;

std::string settings_json(const MachineSettings& s) {
    json props = json::object();
    for (const auto& [k, v] : s.values.changed()) props[k] = v;
    json j = {{"format", kFormat}, {"profile", s.profile}, {"properties", props}};
    if (!s.blobs.empty()) j["blobs"] = s.blobs;
    std::string text = j.dump(2);
    if (text.size() < kSettingsSector) text.resize(kSettingsSector - 1, ' ');
    return text + "\n";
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

// machine.json as this store writes it: one object of the four keys, its strings free of
// escapes, control characters and bytes past ASCII. Every run reads the file, and this takes
// it without building a document. Any other text, good or bad, is left to the JSON parser
// (nullopt), which words every error; so is a file that parses but does not hold a machine.
class PlainSettings {
  public:
    explicit PlainSettings(std::string_view text) : t_(text) {}

    std::optional<MachineSettings> read() {
        std::set<std::string_view> seen;
        if (!object([&](std::string_view key) { return seen.insert(key).second && member(key); }))
            return std::nullopt;
        skip_blanks();
        if (at_ != t_.size() || !seen.contains("format")) return std::nullopt;
        // In key order, as the JSON parser's object gives them: of two spellings of one
        // property, the later one stands.
        try {
            for (const auto& [k, v] : properties_) s_.values.set(k, v);
        } catch (const BadInput&) {
            return std::nullopt;
        }
        return std::move(s_);
    }

  private:
    void skip_blanks() {
        while (at_ < t_.size() &&
               (t_[at_] == ' ' || t_[at_] == '\n' || t_[at_] == '\t' || t_[at_] == '\r'))
            ++at_;
    }
    bool eat(char c) {
        skip_blanks();
        if (at_ == t_.size() || t_[at_] != c) return false;
        ++at_;
        return true;
    }
    std::optional<std::string_view> string() {
        if (!eat('"')) return std::nullopt;
        const size_t start = at_;
        for (; at_ < t_.size() && t_[at_] != '"'; ++at_) {
            const auto c = static_cast<unsigned char>(t_[at_]);
            if (c < 0x20 || c >= 0x80 || c == '\\') return std::nullopt;
        }
        if (at_ == t_.size()) return std::nullopt;
        return t_.substr(start, at_++ - start);
    }
    // A "{...}" whose members value() takes, each after its key and colon.
    template <typename Value>
    bool object(Value&& value) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            auto key = string();
            if (!key || !eat(':') || !value(*key)) return false;
        } while (eat(','));
        return eat('}');
    }
    bool member(std::string_view key) {
        if (key == "format") {
            if (!eat('1') || (at_ < t_.size() && std::string_view("0123456789.eE").find(t_[at_]) !=
                                                     std::string_view::npos))
                return false;
            return true;
        }
        if (key == "profile") {
            auto p = string();
            if (p) s_.profile = *p;
            return p.has_value();
        }
        if (key == "properties")
            return object([&](std::string_view k) {
                auto v = string();
                return v && properties_.emplace(k, *v).second;
            });
        if (key == "blobs") {
            if (!eat('[')) return false;
            if (eat(']')) return true;
            do {
                auto name = string();
                if (!name || !blob_of(std::string(*name) + ".bin")) return false;
                s_.blobs.emplace(*name);
            } while (eat(','));
            return eat(']');
        }
        return false;
    }

    std::string_view t_;
    size_t at_ = 0;
    MachineSettings s_;
    std::map<std::string_view, std::string_view> properties_;
};

}  // namespace

std::optional<MachineSettings> read_plain_machine_settings(std::string_view text) {
    return PlainSettings(text).read();
}

MachineSettings parse_machine_settings(const std::string& text, const std::string& path) {
    if (auto plain = read_plain_machine_settings(text)) return std::move(*plain);
    return parse_machine_settings_json(text, path);
}

MachineSettings parse_machine_settings_json(const std::string& text, const std::string& path) {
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
        } else if (key == "blobs") {
            if (!value.is_array()) throw bad("key \"blobs\" must be an array");
            for (const auto& name : value) {
                if (!name.is_string() || !blob_of(name.get<std::string>() + ".bin"))
                    throw bad("key \"blobs\" must hold blob names");
                s.blobs.insert(name.get<std::string>());
            }
        } else {
            throw bad("unknown key \"" + key + "\" (valid: format, profile, properties, blobs)");
        }
    }
    if (!j.contains("format")) throw bad("key \"format\" missing");
    return s;
}

MachineFiles profile_files(std::string_view profile) {
    return image_files(profile, profile_image(profile));
}

MachineFiles image_files(std::string_view profile, const MachineImage& image) {
    return {
        {std::string(kAreaFile), std::string(as_text(image.area))},
        {std::string(kSettingsFile), settings_json({std::string(profile), image.properties, {}})}};
}

CheckedFiles check_machine_files(MachineFiles files, const std::string& where) {
    auto area = files.find(std::string(kAreaFile));
    if (area == files.end()) throw BadInput(where + ": area.bin missing");
    if (area->second.size() != Area().size())
        throw BadInput(where + ": area.bin has " + std::to_string(area->second.size()) +
                       " bytes, expected 256");
    auto settings = files.find(std::string(kSettingsFile));
    if (settings == files.end()) throw BadInput(where + ": machine.json missing");
    MachineSettings s = parse_machine_settings(settings->second, where + "/machine.json");
    for (const auto& [name, data] : files)
        if (!machine_file_name(name))
            throw BadInput(where + ": \"" + name + "\" is not a file of a machine");
    return {std::move(files), std::move(s)};
}

// ---------------------------------------------------------------------------------------

// The lock one access needs. Without keep_lock it is let go when the access ends, after what
// was written is flushed; with it the lock stays for the next access until release().
class MachineDirectory::Access {
  public:
    Access(const MachineDirectory& m, bool exclusive) : m_(m) { m.acquire(exclusive); }
    ~Access() {
        if (m_.keep_lock_ || m_.held_ == Held::none) return;
        try {
            m_.release();
        } catch (const BadInput&) {  // the access failed already; the lock is let go
        }
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    // The access succeeded: a flush that fails now is its failure.
    void done() {
        if (!m_.keep_lock_) m_.release();
    }

  private:
    const MachineDirectory& m_;
};

namespace {

// Forks counted in the child: a lock opened before the count last moved is a parent's. Asking
// for the process id instead would cost a system call on every access.
unsigned forks_seen = 0;

void count_fork() {
    ++forks_seen;
}

}  // namespace

// The lock file stays open for the process's accesses; a forked child opens its own, so it
// never shares its parent's lock.
int MachineDirectory::lock_fd() const {
    static const int counting = ::pthread_atfork(nullptr, nullptr, count_fork);
    (void)counting;
    if (lock_ && lock_forks_ == forks_seen) return lock_->fd;
    std::string path = file(kLockFile);
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    // A machine on a read-only medium can still be read, with no lock file made for it: no
    // one can change it there.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == ENOENT) fd = -2;
    }
    if (fd == -1) fail_io("cannot open", path);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        throw BadInput(path + ": not a regular file");
    }
    lock_ = std::make_unique<Fd>(fd);
    lock_forks_ = forks_seen;
    held_ = Held::none;
    mark_ = NameMark();
    unflushed_ = DurableSet(&mark_);  // a parent's writes are the parent's to flush
    return fd;
}

void MachineDirectory::acquire(bool exclusive) const {
    const Held need = exclusive ? Held::exclusive : Held::shared;
    const int fd = lock_fd();  // first: in a forked child it holds nothing yet
    if (held_ >= need) return;
    if (fd >= 0)
        while (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) fail_io("cannot lock", file(kLockFile));
    // The lock was free, or let go for a moment to change its kind: what another process
    // wrote meanwhile is read anew.
    held_ = need;
    forget_area();
    settings_current_ = false;
    mark_.taken(fd, dir_);
}

// What was written through the file let go is the replaced or remade file's business now.
void MachineDirectory::forget_area() const {
    if (area_file_) unflushed_.exclude(area_file_->fd);
    area_map_.unmap();
    area_file_.reset();
    area_writable_ = false;
    area_.reset();
}

void MachineDirectory::unlock() const {
    if (held_ == Held::none) return;
    try {
        mark_.letting_go();
    } catch (const BadInput&) {  // the mark stays set: the next holder flushes the folders
    }
    if (lock_->fd >= 0) ::flock(lock_->fd, LOCK_UN);
    held_ = Held::none;
    forget_area();
    unflushed_ = DurableSet(&mark_);
    settings_current_ = false;
    durable_step("unlock", dir_);
}

void MachineDirectory::release() const {
    if (held_ == Held::none || lock_forks_ != forks_seen) return;
    try {
        unflushed_.sync();
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
}

MachineDirectory::MachineDirectory(std::string dir, bool keep_lock)
    : dir_(std::move(dir)), keep_lock_(keep_lock) {}

MachineDirectory::~MachineDirectory() {
    try {
        release();
    } catch (const BadInput&) {  // nothing is left to tell
    }
}

std::unique_ptr<Machine> Machine::open_directory(const std::string& dir,
                                                 std::string_view profile_if_new) {
    return MachineDirectory::open(dir, profile_if_new);
}

std::unique_ptr<MachineDirectory> MachineDirectory::open(const std::string& dir,
                                                         std::string_view profile_if_new,
                                                         bool keep_lock) {
    return open_locked(dir, profile_if_new, keep_lock, false);
}

std::unique_ptr<MachineDirectory> MachineDirectory::open_to_change(const std::string& dir) {
    return open_locked(dir, "default", true, true);
}

std::unique_ptr<MachineDirectory> MachineDirectory::open_locked(const std::string& dir,
                                                                std::string_view profile_if_new,
                                                                bool keep_lock, bool exclusive) {
    std::unique_ptr<MachineDirectory> m(new MachineDirectory(make_directory(dir), keep_lock));
    // Most opens find nothing to mend and keep to the lock they were asked for.
    Access access(*m, exclusive);
    if (look_at(dir).needs_repair()) {
        m->acquire(true);
        m->repair(profile_if_new);
    }
    m->read_settings();  // bad files are reported now, before any tool runs
    m->read_area();
    access.done();
    return m;
}

std::unique_ptr<MachineDirectory> MachineDirectory::create(const std::string& dir,
                                                           std::string_view profile) {
    return create(dir, profile_files(profile));  // an unknown name changes nothing
}

std::unique_ptr<MachineDirectory> MachineDirectory::create(const std::string& dir,
                                                           MachineFiles files) {
    CheckedFiles checked = check_machine_files(std::move(files), dir);
    std::unique_ptr<MachineDirectory> m(new MachineDirectory(make_directory(dir), false));
    Access access(*m, true);
    m->finish_replacement();
    remove_orphans(dir);
    // The state it was made in, for diffs and restores.
    m->put_files(std::move(checked), kOriginSnapshot);
    access.done();
    return m;
}

// A replacement cut short, a writer's leftovers, missing files.
void MachineDirectory::repair(std::string_view profile) const {
    finish_replacement();
    remove_orphans(dir_);
    make_missing_files(profile);
}

// machine.json marks a finished machine, so it is written last.
void MachineDirectory::make_missing_files(std::string_view profile) const {
    bool have_settings = fs::exists(file(kSettingsFile));
    std::string name = have_settings ? read_settings().profile : std::string(profile);
    if (!fs::exists(file(kAreaFile))) {
        // A machine.json from elsewhere may name a profile this build lacks.
        bool known = false;
        for (const ProfileInfo& p : profiles()) known = known || p.name == name;
        forget_area();
        const Area area = profile_image(known ? name : profile).area;
        replace_files({{std::string(kAreaFile), as_text(area)}});
    }
    if (!have_settings) write_settings({name, profile_image(name).properties, {}});
}

const MachineDirectory::Settings& MachineDirectory::read_settings() const {
    if (settings_current_ && cached_) return *cached_;
    const std::string path = file(kSettingsFile);
    auto text = read_file(path, kMaxSettingsBytes);
    if (!text) throw BadInput(path + ": missing");
    if (!cached_ || *text != cached_json_) {
        Settings s = parse_machine_settings(*text, path);
        cached_json_ = std::move(*text);
        cached_ = std::make_unique<Settings>(std::move(s));
    }
    settings_current_ = true;
    return *cached_;
}

void MachineDirectory::write_settings(const Settings& s,
                                      const std::vector<NamedData>& after) const {
    std::string text = settings_json(s);
    // machine.json alone is overwritten in place while it stays one sector. The same text is
    // left as it is, and only flushed: a writer killed before its flush may have left it.
    const bool alone = after.empty();
    if (alone && settings_current_ && cached_ && text == cached_json_) {
        unflushed_.add_existing(file(kSettingsFile));
        return;
    }
    if (alone) {
        replace_one(unflushed_, std::string(kSettingsFile), text);
    } else {
        std::vector<NamedData> files = {{std::string(kSettingsFile), text}};
        files.insert(files.end(), after.begin(), after.end());
        replace_files(files);
    }
    cached_json_ = std::move(text);
    cached_ = std::make_unique<Settings>(s);
    settings_current_ = true;
}

void MachineDirectory::replace_one(DurableSet& set, const std::string& name,
                                   std::string_view data) const {
    if (data.size() > kSettingsSector || !set.overwrite(file(name), data))
        vnotebook::replace_files(set, dir_, {{name, data}});
}

// Area bytes written in place under this lock are in the set already: they are written out
// with the new files, before any of them is renamed.
void MachineDirectory::replace_files(const std::vector<NamedData>& files) const {
    vnotebook::replace_files(unflushed_, dir_, files);
}

// area.bin stays open while the lock is held; to write, it is opened for writing, and never
// through a symbolic link.
int MachineDirectory::area_fd(bool to_write) const {
    if (area_file_ && (area_writable_ || !to_write)) return area_file_->fd;
    const std::string path = file(kAreaFile);
    int fd = open_regular(path, to_write ? O_RDWR | O_NOFOLLOW : O_RDONLY);
    if (fd < 0) throw BadInput(path + ": missing");
    area_map_.unmap();
    area_file_ = std::make_unique<Fd>(fd);
    area_writable_ = to_write;
    return fd;
}

// Its size is taken from the file and only 256 bytes are ever read.
const Area& MachineDirectory::read_area() const {
    if (area_) return *area_;
    const std::string path = file(kAreaFile);
    const int fd = area_fd(false);
    Area a;
    struct stat st;
    if (::fstat(fd, &st) != 0) fail_io("cannot read", path);
    if (st.st_size != static_cast<off_t>(a.size()))
        throw BadInput(path + ": " + std::to_string(st.st_size) + " bytes, expected 256");
    ssize_t n;
    do {
        n = ::pread(fd, a.data(), a.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail_io("cannot read", path);
    if (n != static_cast<ssize_t>(a.size()))
        throw BadInput(path + ": " + std::to_string(n) + " bytes, expected 256");
    return area_.emplace(a);
}

MachineFiles MachineDirectory::read_files() const {
    const Settings& s = read_settings();  // reported when bad
    const Area& a = read_area();
    MachineFiles files = {{std::string(kAreaFile), std::string(as_text(a))},
                          {std::string(kSettingsFile), cached_json_}};
    for (const std::string& name : s.blobs) {
        const std::string n = name + std::string(kBlobSuffix);
        if (auto data = read_file(file(n), kMaxBlobBytes)) files[n] = std::move(*data);
    }
    return files;
}

namespace {

// The commit list of a replacement: a line "NAME SIZE SUM" for each file to put in place (SUM
// its 64-bit FNV-1a in hex), "-NAME" for a blob to remove, and the end mark; a list without
// it was never finished. The list reaches the disk with its files, so it counts only when
// every file it names is whole, in the stage or already put in place. A line with the name
// alone is taken as it stands (a list written only once its files were on disk).
constexpr std::string_view kEndMark = "end";

std::string size_and_sum(std::string_view data) {
    uint64_t sum = 0xcbf29ce484222325;
    for (unsigned char c : data) sum = (sum ^ c) * 0x100000001b3;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    return std::to_string(data.size()) + " " + hex;
}

// Whether path holds the bytes size_and_sum() described.
bool holds(const std::string& path, const std::string& check) {
    try {
        auto data = read_file(path, kMaxBlobBytes);
        return data && size_and_sum(*data) == check;
    } catch (const BadInput&) {  // not a regular file, or larger than a blob can be
        return false;
    }
}

}  // namespace

// Puts the set in place, all or none. A file that holds its new bytes already stays, flushed
// with the set (a run killed before its flush may have left it); a set that changes one file
// writes it alone. Any more are staged and committed by their list of names,
// and from then on the replacement is carried through, if not now then by the next open. The
// new machine.json names the blobs of the set; those the machine has and the set lacks are
// removed. The caller finished any replacement before, under the lock it holds, so no stage is
// left.
void MachineDirectory::put_files(CheckedFiles next, std::string_view snapshot) const {
    MachineFiles& files = next.files;
    std::set<std::string> blobs;
    for (const auto& [name, data] : files)
        if (auto b = blob_of(name)) blobs.insert(*b);
    if (next.settings.blobs != blobs) {
        next.settings.blobs = blobs;
        files[std::string(kSettingsFile)] = settings_json(next.settings);
    }
    Replacement r;
    try {
        for (const std::string& b : read_settings().blobs)
            if (!blobs.contains(b)) r.remove.push_back(b + std::string(kBlobSuffix));
    } catch (const BadInput&) {  // a machine.json that does not load names nothing
    }
    DurableSet set(&mark_);
    for (const auto& [name, data] : files) {
        if (holds_bytes(file(name), data))
            set.add_existing(file(name));
        else
            r.put.push_back(name);
    }
    std::optional<PendingSnapshot> saved;
    if (!snapshot.empty()) saved.emplace(dir_, snapshot, files, set);
    if (r.put.size() > 1 || !r.remove.empty()) {
        stage(std::move(r), files, set, saved);
    } else {
        forget_area();
        settings_current_ = false;
        // A file of one sector (area.bin, machine.json) is written over in place, as a store
        // is; a larger one is replaced by its rename. Either comes before the snapshot: a crash
        // between the two leaves the new machine with its old snapshot, as a committed stage
        // whose snapshot was not yet renamed does.
        for (const std::string& n : r.put) replace_one(set, n, files.at(n));
        set.write_out();
        // Where the file system keeps order, a file's flush commits its name with it, and a
        // snapshot's rename, the set's last step, commits everything before it with the flush
        // of its folder (see PendingSnapshot::put_in_place).
        const bool in_order = keeps_order(dir_);
        if (in_order && saved && saved->renames())
            for (const auto& [name, data] : files) set.leave(file(name));
        if (saved) saved->put_in_place(set);
        set.sync();
    }
}

// Stages the files to put with their commit list and carries the replacement out.
void MachineDirectory::stage(Replacement r, const MachineFiles& files, DurableSet& set,
                             std::optional<PendingSnapshot>& saved) const {
    const std::string stage = file(kStaging);
    const std::string commit = stage + "/" + std::string(kCommit);
    make_new_directory(stage);
    try {
        std::string list;
        for (const std::string& name : r.put) {
            set.write(stage + "/" + name, files.at(name));
            list += name + " " + size_and_sum(files.at(name)) + "\n";
        }
        for (const std::string& name : r.remove) list += "-" + name + "\n";
        list += std::string(kEndMark) + "\n";
        set.write(commit, list);
        // Everything is written out before the first rename, so a rename that reaches the
        // disk finds the list and every file it names there: the set is committed.
        set.write_out();
        set.leave(commit);  // removed once the set is in place
        if (saved) saved->put_in_place(set);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(stage, ec);
        throw;
    }
    carry_out(std::move(r), set);
    set.sync();
    ::unlink(commit.c_str());
    ::rmdir(stage.c_str());
}

// The commit list of the stage, when it was finished and every file it names is whole, in the
// stage or already put in place.
std::optional<MachineDirectory::Replacement> MachineDirectory::committed_replacement() const {
    const std::string stage = file(kStaging);
    auto list = read_file(stage + "/" + std::string(kCommit), kMaxSettingsBytes);
    if (!list) return std::nullopt;
    Replacement r;
    std::vector<std::string> cut_short;  // staged copies of files whole in place already
    pc::StringIn lines(std::move(*list));
    bool committed = false, whole = true;
    for (std::string line; pc::read_line(lines, line);) {
        committed = line == kEndMark;
        const std::string n = line.substr(0, line.find(' '));
        if (n.starts_with('-') && blob_of(n.substr(1))) r.remove.push_back(n.substr(1));
        if (!machine_file_name(n)) continue;
        r.put.push_back(n);
        const std::string sum = n.size() < line.size() ? line.substr(n.size() + 1) : "";
        if (sum.empty() || holds(stage + "/" + n, sum)) continue;
        if (holds(file(n), sum))
            cut_short.push_back(stage + "/" + n);
        else
            whole = false;
    }
    if (!committed || !whole) return std::nullopt;
    // The file in place has the bytes the list names: a staged copy the disk lost part of is
    // not put over it.
    for (const std::string& staged : cut_short) ::unlink(staged.c_str());
    return r;
}

void MachineDirectory::finish_replacement() const {
    const std::string stage = file(kStaging);
    if (!fs::exists(stage)) return;
    std::error_code ec;
    if (std::optional<Replacement> r = committed_replacement()) {
        // The run cut short may have left its files only in memory: those still staged are
        // written out before they are renamed, and those it put in place are flushed too.
        DurableSet set(&mark_);
        std::erase_if(r->put, [&](const std::string& n) {
            const bool staged = set.add_existing(stage + "/" + n);
            if (!staged) set.add_existing(file(n));
            return !staged;
        });
        set.write_out();
        carry_out(std::move(*r), set);
        set.sync();
    }
    fs::remove_all(stage, ec);  // without a commit, the old files stand
}

void MachineDirectory::carry_out(Replacement r, DurableSet& set) const {
    // machine.json marks a finished machine, so it goes last.
    std::stable_partition(r.put.begin(), r.put.end(),
                          [](const std::string& n) { return n != kSettingsFile; });
    forget_area();
    settings_current_ = false;
    const std::string stage = file(kStaging);
    for (const std::string& n : r.put) set.rename(stage + "/" + n, file(n));
    std::error_code ec;
    for (const std::string& n : r.remove) fs::remove(file(n), ec);
    set.directory(dir_);
}

std::string MachineDirectory::profile() const {
    Access access(*this, false);
    std::string p = read_settings().profile;
    access.done();
    return p;
}

Area MachineDirectory::area() const {
    Access access(*this, false);
    Area a = read_area();
    access.done();
    return a;
}

uint8_t MachineDirectory::area_byte(uint8_t offset) const {
    Access access(*this, false);
    const uint8_t v = read_area()[offset];
    access.done();
    return v;
}

// The bytes of one store in one write at their place: a killed process leaves all of them
// or none. A byte alone (the controller stores one at a time) is stored into the file's page
// mapped, which costs no system call. Bytes the area holds already are not written again, only
// flushed: a writer killed before its flush may have left them.
void MachineDirectory::write_area(uint8_t offset, std::span<const uint8_t> bytes) {
    check_area_range(offset, bytes.size());
    Access access(*this, true);
    const bool held =
        std::ranges::equal(bytes, std::span(read_area()).subspan(offset, bytes.size()));
    const int fd = area_fd(true);
    if (!held && !(bytes.size() == 1 && area_map_.store(fd, Area().size(), offset, bytes[0])))
        write_at(fd, as_text(bytes), offset, file(kAreaFile));
    unflushed_.include(fd, file(kAreaFile));
    std::copy(bytes.begin(), bytes.end(), area_->begin() + offset);
    access.done();
}

std::string MachineDirectory::get(std::string_view key) const {
    Access access(*this, false);
    std::string v = read_settings().values.get(key);
    access.done();
    return v;
}

void MachineDirectory::set(std::string_view key, std::string_view value) {
    set_all({{std::string(key), std::string(value)}});
}

void MachineDirectory::set_all(const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [k, v] : pairs) check_property(k, v);
    Access access(*this, true);
    Settings s = read_settings();
    for (const auto& [k, v] : pairs) s.values.set(k, v);
    write_settings(s);
    access.done();
}

void MachineDirectory::inspect(const std::function<void(const MachineFiles&)>& fn) const {
    Access access(*this, false);
    fn(read_files());
    access.done();
}

void MachineDirectory::transact(
    const std::function<std::optional<CheckedFiles>(const MachineFiles&)>& fn) {
    Access access(*this, true);
    finish_replacement();
    if (auto replacement = fn(read_files())) put_files(std::move(*replacement));
    access.done();
}

void MachineDirectory::save_snapshot(std::string_view name) {
    Access access(*this, true);
    finish_replacement();
    DurableSet set(&mark_);
    PendingSnapshot snapshot(dir_, name, read_files(), set);
    set.write_out();
    snapshot.put_in_place(set);
    set.sync();
    access.done();
}

std::map<std::string, std::string> MachineDirectory::properties() const {
    Access access(*this, false);
    auto all = read_settings().values.all();
    access.done();
    return all;
}

std::vector<uint8_t> MachineDirectory::blob(std::string_view name) const {
    check_blob_name(name);
    Access access(*this, false);
    auto data = read_file(file(std::string(name) + std::string(kBlobSuffix)), kMaxBlobBytes);
    access.done();
    if (!data) return {};
    return {data->begin(), data->end()};
}

// The machine names the blob as its own before the blob is there.
void MachineDirectory::set_blob(std::string_view name, std::span<const uint8_t> bytes) {
    check_blob_name(name);
    if (bytes.size() > kMaxBlobBytes) throw BadInput("blob " + std::string(name) + " too large");
    Access access(*this, true);
    const NamedData blob_file = {std::string(name) + std::string(kBlobSuffix), as_text(bytes)};
    if (Settings s = read_settings(); s.blobs.insert(std::string(name)).second)
        write_settings(s, {blob_file});
    else if (const std::string path = file(blob_file.first); holds_bytes(path, blob_file.second))
        unflushed_.add_existing(path);  // left as it is, and flushed as a setting is
    else
        replace_files({blob_file});
    access.done();
}

}  // namespace vnotebook
