#include "fuzz/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "pc/text_stream.h"
#include "vnotebook/board.h"
#include "vnotebook/key_script.h"
#include "vnotebook/profiles.h"
#include "vnotebook/script_host.h"

namespace fuzz {

namespace {

// Removes an entry a run left in dir (a file it made read-only too, or a directory).
void remove_entry(int dir, const std::filesystem::path& path, const char* name) {
    if (::unlinkat(dir, name, 0) == 0) return;
    std::error_code ec;
    std::filesystem::permissions(path / name, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path / name, ec);
}

// Where the scratch directory goes: a memory file system where the system has one, since
// every run creates and deletes files and a disk file system searches its inode tables for
// each new file (most of a run's time there), else the temporary directory.
std::filesystem::path scratch_parent() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

// Made on first use and removed with everything in it when the process ends. It stays open,
// and so does the directory the process started in: a run goes in and out of it and has it
// emptied without looking either up.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (scratch_parent() / "fuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("cannot make the scratch directory");
        path_ = pattern;
        fd_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entries_ = fd_ < 0 ? nullptr : ::fdopendir(::dup(fd_));
        started_in_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!entries_ || started_in_ < 0) fail("cannot open the scratch directory");
    }
    ~ScratchDirectory() {
        empty();
        ::closedir(entries_);
        ::close(fd_);
        ::close(started_in_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_; }

    // Removes everything in the directory, whatever a run left there.
    void empty() const {
        ::rewinddir(entries_);
        while (const dirent* entry = ::readdir(entries_)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") remove_entry(fd_, path_, entry->d_name);
        }
    }
    void enter() const {
        if (::fchdir(fd_) != 0) fail("cannot enter the scratch directory");
    }
    void leave() const {
        if (::fchdir(started_in_) != 0) fail("cannot go back to the starting directory");
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    DIR* entries_ = nullptr;
    int started_in_ = -1;
};

const ScratchDirectory& scratch() {
    static const ScratchDirectory dir;
    return dir;
}

// The descriptors of what the harness wrote and listed in the scratch directory, kept open by
// path with the inode each was opened on: while the directory's entry still names that inode,
// the next write or listing goes through the descriptor rather than opening the path again
// (opening and closing an input's files was a third of the system calls of a short run). An
// inode held open keeps its number, so a path that names it still names the same file.
class OpenEntries {
  public:
    ~OpenEntries() { forget_all(); }

    // A descriptor of path in the scratch directory: the one kept when it was opened on inode
    // (0: not known), else path opened anew with flags (and mode, where it is made) and kept.
    int open(const std::string& path, ino_t inode, int flags) {
        const auto it = open_.find(path);
        if (it != open_.end() && inode != 0 && it->second.inode == inode) return it->second.fd;
        const int fd = ::openat(scratch().fd(), path.c_str(), flags | O_CLOEXEC, 0644);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            ::close(fd);
            return -1;
        }
        forget(path);
        if (fd >= 0) open_.emplace(path, Open{st.st_ino, fd});
        return fd;
    }
    // Closes what is kept of path and of everything under it ("": of everything).
    void forget(const std::string& path) {
        if (const auto it = open_.find(path); it != open_.end()) close(it);
        const std::string under = path.empty() ? path : path + "/";
        for (auto it = open_.lower_bound(under); it != open_.end() && it->first.starts_with(under);)
            it = close(it);
    }
    void forget_all() { forget(""); }

  private:
    struct Open {
        ino_t inode;
        int fd;
    };
    using Map = std::map<std::string, Open>;
    Map::iterator close(Map::iterator it) {
        ::close(it->second.fd);
        return open_.erase(it);
    }
    Map open_;
};

OpenEntries& open_entries() {
    static OpenEntries entries;
    return entries;
}

// The keys of a script text, none for a refused one. The last text's are kept: a target may
// run one input's script once for each tool or edition it drives. They start as those of the
// empty text, which has none.
const vnotebook::KeyScript& keys_of(const std::string& text) {
    static std::string last_text;
    static vnotebook::KeyScript last;
    if (text != last_text) {
        last = vnotebook::parse_valid_key_script(text).value_or(vnotebook::KeyScript{});
        last_text = text;
    }
    return last;
}

// Works in the scratch directory for its lifetime: the fuzzer itself reads its corpus by
// relative paths.
class InScratchDirectory {
  public:
    InScratchDirectory() { scratch().enter(); }
    ~InScratchDirectory() { scratch().leave(); }
};

// One address space for every run of the process, reset before each: mapping and backing a
// fresh one would cost more than most runs.
pc::Memory& memory() {
    static pc::Memory memory;
    memory.reset();
    return memory;
}

using PropertyMap = std::map<std::string, std::string>;

class ProfileMachine;

// A built-in profile as every run starts from it, read once per process, and the machines of
// it given back, as new again.
struct Profile {
    vnotebook::MachineImage image;
    PropertyMap properties;  // the image's, as Machine::properties() answers them
    std::vector<std::unique_ptr<ProfileMachine>> spare;
};

Profile& profile(std::string_view name) {
    static std::map<std::string, Profile, std::less<>> profiles;
    auto it = profiles.find(name);
    if (it == profiles.end()) {
        Profile p{vnotebook::profile_image(name), {}, {}};
        p.properties = p.image.properties.all();
        it = profiles.emplace(std::string(name), std::move(p)).first;
    }
    return it->second;
}

// An in-memory machine of a profile that answers its properties from a map it holds: the
// profile's own until one is set, then the machine's, read again at the first question after
// each change. Every run makes a board from the whole map and the firmware asks for single
// properties many times a run; reading them from the machine each time was a large part of
// a short run. Given back, it is made as new by undoing what it was told (a new machine's
// copy of the profile cost more than most runs); only a machine whose properties were set
// is made anew.
class ProfileMachine final : public vnotebook::Machine {
  public:
    explicit ProfileMachine(Profile& profile)
        : origin_(profile),
          machine_(vnotebook::Machine::in_memory(profile.image)),
          profile_(&profile.properties) {}

    Profile& origin() const { return origin_; }
    // No property was set since it was made as new.
    bool as_profile() const { return profile_ != nullptr; }

    // The properties as properties() answers them, without a copy. The map stays where it
    // is while the machine lives; a change fills it again at the next question.
    const PropertyMap& current_properties() const {
        if (profile_) return *profile_;
        if (!read_) {
            read_properties_ = machine_->properties();
            read_ = true;
        }
        return read_properties_;
    }

    // A blob never stored reads as one stored empty, which keeps the storage of the bytes.
    void make_as_new() {
        if (!profile_) {
            machine_ = vnotebook::Machine::in_memory(origin_.image);
            profile_ = &origin_.properties;
            blobs_stored_.clear();
        }
        for (const std::string& name : blobs_stored_) machine_->set_blob(name, {});
        if (area_written_) machine_->write_area(0, origin_.image.area);
        area_written_ = false;
    }

    vnotebook::Area area() const override { return machine_->area(); }
    uint8_t area_byte(uint8_t offset) const override { return machine_->area_byte(offset); }
    void write_area(uint8_t offset, std::span<const uint8_t> bytes) override {
        area_written_ = true;
        machine_->write_area(offset, bytes);
    }
    // A key the map does not hold (a family's, or a name spelt otherwise) is the machine's
    // to answer or refuse.
    std::string get(std::string_view key) const override {
        const PropertyMap& held = current_properties();
        const auto it = held.find(std::string(key));
        return it != held.end() ? it->second : machine_->get(key);
    }
    void set(std::string_view key, std::string_view value) override {
        changed();
        machine_->set(key, value);
    }
    void set_all(const std::vector<std::pair<std::string, std::string>>& pairs) override {
        changed();
        machine_->set_all(pairs);
    }
    PropertyMap properties() const override { return current_properties(); }
    std::vector<uint8_t> blob(std::string_view name) const override { return machine_->blob(name); }
    void read_blob(std::string_view name, std::vector<uint8_t>& bytes) const override {
        machine_->read_blob(name, bytes);
    }
    void set_blob(std::string_view name, std::span<const uint8_t> bytes) override {
        machine_->set_blob(name, bytes);
        if (std::find(blobs_stored_.begin(), blobs_stored_.end(), name) == blobs_stored_.end())
            blobs_stored_.emplace_back(name);
    }

  private:
    void changed() {
        profile_ = nullptr;
        read_ = false;
    }

    Profile& origin_;
    std::unique_ptr<vnotebook::Machine> machine_;
    const PropertyMap* profile_;  // null once a property was set
    mutable PropertyMap read_properties_;
    mutable bool read_ = false;
    bool area_written_ = false;
    std::vector<std::string> blobs_stored_;
};

// The machine's properties when the harness already holds them, else null.
const PropertyMap* held_properties(const vnotebook::Machine& machine) {
    const auto* profile_machine = dynamic_cast<const ProfileMachine*>(&machine);
    return profile_machine ? &profile_machine->current_properties() : nullptr;
}

// The properties of a machine no property was set on since its profile made it: the profile's
// own, which stay as they are while the process lives; else null.
const PropertyMap* profile_properties(const vnotebook::Machine& machine) {
    const auto* profile_machine = dynamic_cast<const ProfileMachine*>(&machine);
    return profile_machine && profile_machine->as_profile() ? &profile_machine->origin().properties
                                                            : nullptr;
}

// Whether the machine's properties are now other than before.
bool properties_differ(const vnotebook::Machine& machine, const PropertyMap& before) {
    if (const PropertyMap* held = held_properties(machine)) return *held != before;
    return machine.properties() != before;
}

}  // namespace

void GiveBack::operator()(vnotebook::Machine* given) const {
    auto machine = std::unique_ptr<ProfileMachine>(static_cast<ProfileMachine*>(given));
    machine->make_as_new();
    machine->origin().spare.push_back(std::move(machine));
}

HeldMachine machine(std::string_view name) {
    Profile& p = profile(name);
    if (p.spare.empty()) return HeldMachine(new ProfileMachine(p));
    HeldMachine held(p.spare.back().release());
    p.spare.pop_back();
    return held;
}

std::string scratch_path(const std::string& name) {
    return (scratch().path() / name).string();
}

void fresh_directory() {
    open_entries().forget_all();
    scratch().empty();
}

namespace {

// Writes a file of the scratch directory whole, with mode 0644 even where it was there with
// another; false when it cannot. inode is the one its entry names, where known. A file already
// there is written over and cut to size, not emptied first (emptying gives its pages back, and
// writing takes new ones); its mode and size are changed only where they differ, each change
// costing as much as the write.
bool write_file(const std::string& name, std::string_view bytes, ino_t inode = 0) {
    const int fd = open_entries().open(name, inode, O_WRONLY | O_CREAT | O_NOFOLLOW);
    const auto size = static_cast<off_t>(bytes.size());
    struct stat st;
    bool written = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   ((st.st_mode & 07777) == 0644 || ::fchmod(fd, 0644) == 0);
    for (off_t at = 0; written && !bytes.empty();) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        written = n > 0;
        if (written) bytes.remove_prefix(static_cast<size_t>(n));
        at += n;
    }
    return written && (st.st_size <= size || ::ftruncate(fd, size) == 0);
}

// What the scratch directory holds: directories, regular files and anything else, each by
// path with the inode its entry names (0 where not listed). Kept in a vector reused from input
// to input: a tree of nodes cost an allocation for each entry of each input.
enum class Kind { directory, file, other };
struct Entry {
    std::string path;
    Kind kind;
    ino_t inode = 0;
};
using Tree = std::vector<Entry>;

const Entry* find(const Tree& tree, std::string_view path) {
    const auto it =
        std::find_if(tree.begin(), tree.end(), [&](const Entry& e) { return e.path == path; });
    return it == tree.end() ? nullptr : &*it;
}

// Lists what dir holds into tree under prefix, subdirectories too (a directory before what it
// holds), reading the entries straight into a buffer of its own: a directory stream allocates
// 32 KiB for each listing.
void list_tree(int dir, const std::string& prefix, Tree& tree) {
    alignas(dirent64) char buffer[4096];
    if (::lseek(dir, 0, SEEK_SET) != 0) return;  // the scratch directory's descriptors share it
    ssize_t n;
    while ((n = ::getdents64(dir, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const Kind kind = entry->d_type == DT_DIR   ? Kind::directory
                              : entry->d_type == DT_REG ? Kind::file
                                                        : Kind::other;
            tree.push_back({prefix + entry->d_name, kind, entry->d_ino});
            if (kind != Kind::directory) continue;
            const std::string path = tree.back().path;
            const int sub =
                open_entries().open(path, entry->d_ino, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0) list_tree(sub, path + "/", tree);
        }
    }
}

// The files and the directories they are in, each directory once and before what it holds.
void tree_of(std::initializer_list<ScratchFile> files, Tree& tree) {
    for (const auto& [path, bytes] : files) {
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const std::string_view directory = std::string_view(path).substr(0, slash);
            if (!find(tree, directory)) tree.push_back({std::string(directory), Kind::directory});
        }
        tree.push_back({path, Kind::file});
    }
}

// Brings the scratch directory from what it holds to the tree wanted, as far as it can.
bool reconcile(const Tree& held, const Tree& wanted, std::initializer_list<ScratchFile> files) {
    for (const Entry& entry : held) {
        const Entry* want = find(wanted, entry.path);
        if (want && want->kind != entry.kind) return false;
        if (want) continue;
        open_entries().forget(entry.path);
        remove_entry(scratch().fd(), scratch().path(), entry.path.c_str());
    }
    for (const Entry& want : wanted) {
        if (want.kind == Kind::directory && !find(held, want.path) &&
            ::mkdirat(scratch().fd(), want.path.c_str(), 0755) != 0)
            return false;
    }
    for (const auto& [path, bytes] : files) {
        const Entry* entry = find(held, path);
        if (!write_file(path, bytes, entry ? entry->inode : 0)) return false;
    }
    return true;
}

}  // namespace

void put_file(const std::string& name, std::string_view bytes) {
    if (!write_file(name, bytes)) fail("cannot write an input file");
}

void exact_files(std::initializer_list<ScratchFile> files) {
    static Tree held, wanted;
    held.clear();
    wanted.clear();
    list_tree(scratch().fd(), "", held);
    tree_of(files, wanted);
    if (reconcile(held, wanted, files)) return;
    fresh_directory();
    if (!reconcile({}, wanted, files)) fail("cannot write the input files");
}

Outcome run(vnotebook::Machine& machine, pc::ProgramEntry entry, std::string_view name,
            const RunPlan& plan) {
    std::vector<std::string> words;
    words.reserve(plan.args.size() + 1);
    words.emplace_back(name);
    words.insert(words.end(), plan.args.begin(), plan.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Outcome outcome;
    outcome.before = machine.area();
    // A machine still as its profile made it is told apart by whether a property was set at
    // all, and then from the profile's own; any other machine's properties are copied first.
    // A copy of every property before and after each run was a quarter of a short run.
    const PropertyMap* const profile = profile_properties(machine);
    PropertyMap copied;
    if (plan.properties && !profile) copied = machine.properties();
    pc::StringIn in(plan.input);
    // The streams' storage is kept from run to run: a menu's text grows the console to
    // kilobytes, a reallocation and a copy at each doubling, every run.
    static pc::StringOut out, err, console;
    for (pc::StringOut* stream : {&out, &err, &console}) stream->clear();
    {
        InScratchDirectory cwd;
        const PropertyMap* held = held_properties(machine);
        const PropertyMap read = held ? PropertyMap{} : machine.properties();
        vnotebook::Board board(machine, nullptr, held ? *held : read);
        vnotebook::ScriptHost host(plan.script ? *plan.script : keys_of(plan.keys), {in, out, err},
                                   &console);
        pc::Pc pc(board, host, memory());
        if (plan.prepare_memory) plan.prepare_memory(pc.memory());
        outcome.status = pc::run_program(pc, entry, static_cast<int>(words.size()), argv.data());
    }
    outcome.after = machine.area();
    if (plan.properties && !(profile && profile_properties(machine) == profile))
        outcome.properties_changed = properties_differ(machine, profile ? *profile : copied);
    outcome.console = console.str();
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::vector<std::string> lines(std::string_view input, size_t max_words, size_t max_length) {
    std::vector<std::string> words;
    while (words.size() < max_words && !input.empty()) {
        const size_t end = input.find('\n');
        words.emplace_back(input.substr(0, std::min({end, max_length, input.size()})));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return words;
}

RunPlan command_line_plan(std::string_view input, size_t max_lines, size_t max_length) {
    std::vector<std::string> words = lines(input, max_lines, max_length);
    RunPlan plan;
    if (!words.empty()) {
        plan.keys = words.front();
        words.erase(words.begin());
    }
    plan.args = std::move(words);
    return plan;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
