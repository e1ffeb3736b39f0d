#include "vnotebook/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "pc/safe_file.h"
#include "vnotebook/machine.h"

namespace vnotebook {
namespace {

StepObserver& observer() {
    static StepObserver o;
    return o;
}

// False (errno set) unless every byte was written.
bool write_all(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return ::fchmod(fd, 0644) == 0;
}

void unlink_all(const std::vector<std::string>& paths) {
    const int saved = errno;
    for (const std::string& p : paths) ::unlink(p.c_str());
    errno = saved;
}

}  // namespace

Fd::~Fd() {
    if (fd >= 0) ::close(fd);
}

void fail_io(const std::string& what, const std::string& path) {
    throw BadInput(what + " " + path + ": " + std::strerror(errno));
}

StepObserver observe_durable_steps(StepObserver o) {
    return std::exchange(observer(), std::move(o));
}

void durable_step(std::string_view kind, const std::string& path) {
    if (observer()) observer()(std::string(kind) + " " + path);
}

int open_regular(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return -1;
        fail_io("cannot open", path);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw BadInput(path + ": not a regular file");
    }
    return fd;
}

namespace {

// Up to max_bytes and one byte more of fd (a file that holds more is found out without
// reading it all); nullopt, errno set, when a read fails.
std::optional<std::string> read_up_to(int fd, size_t max_bytes) {
    std::string data;
    char buf[4096];
    while (data.size() <= max_bytes) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, max_bytes + 1 - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

}  // namespace

std::optional<std::string> read_file(const std::string& path, size_t max_bytes) {
    Fd f(open_regular(path, O_RDONLY));
    if (f.fd < 0) return std::nullopt;
    std::optional<std::string> data = read_up_to(f.fd, max_bytes);
    if (!data) fail_io("cannot read", path);
    if (data->size() > max_bytes)
        throw BadInput(path + ": larger than " + std::to_string(max_bytes) + " bytes");
    return data;
}

void write_at(int fd, std::string_view data, off_t offset, const std::string& path) {
    ssize_t n;
    do {
        n = ::pwrite(fd, data.data(), data.size(), offset);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(data.size())) {
        if (n >= 0) errno = EIO;
        fail_io("cannot write", path);
    }
}

bool keeps_order(const std::string& dir) {
    const Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d.fd >= 0 && pc::writes_out_in_order(d.fd);
}

bool holds_bytes(const std::string& path, std::string_view data) {
    Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != static_cast<off_t>(data.size()))
        return false;
    const std::optional<std::string> held = read_up_to(f.fd, data.size());
    return held && *held == data;
}

void sync_file(int fd, const std::string& path) {
    if (::fsync(fd) != 0) fail_io("cannot flush", path);
    durable_step("fsync", path);
}

void sync_directory(const std::string& dir) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0 || ::fsync(d.fd) != 0) fail_io("cannot flush", dir);
    durable_step("fsync-dir", dir);
}

namespace {

void sync_file_data(int fd, const std::string& path) {
    if (::fdatasync(fd) != 0) fail_io("cannot flush", path);
    durable_step("fdatasync", path);
}

void add_once(std::vector<std::string>& list, const std::string& item) {
    if (std::ranges::find(list, item) == list.end()) list.push_back(item);
}

}  // namespace

DurableSet::~DurableSet() = default;

void DurableSet::write(const std::string& path, std::string_view data) {
    naming();
    auto f =
        std::make_unique<Fd>(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (f->fd < 0 || !write_all(f->fd, data)) fail_io("cannot write", path);
    files_.push_back({path, f->fd, std::move(f), false, true});
}

std::string DurableSet::write_temporary(const std::string& dir, std::string_view name,
                                        std::string_view data) {
    naming();
    std::string tmp = dir + "/." + std::string(name) + ".XXXXXX";
    auto f = std::make_unique<Fd>(::mkostemp(tmp.data(), O_CLOEXEC));
    const std::string path = dir + "/" + std::string(name);
    if (f->fd < 0) fail_io("cannot write", path);
    if (!write_all(f->fd, data)) {
        unlink_all({tmp});
        fail_io("cannot write", path);
    }
    files_.push_back({tmp, f->fd, std::move(f), false, true});
    return tmp;
}

bool DurableSet::overwrite(const std::string& path, std::string_view data) {
    // A file of the set (overwritten or put in place before) is written through its descriptor.
    auto held = std::ranges::find(files_, path, &File::path);
    std::unique_ptr<Fd> opened;
    if (held == files_.end())
        opened = std::make_unique<Fd>(
            ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const int fd = opened ? opened->fd : held->fd;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_size != static_cast<off_t>(data.size()))
        return false;
    write_at(fd, data, 0, path);
    if (opened)
        files_.push_back({path, fd, std::move(opened), true});
    else
        held->out = Out::no;
    return true;
}

bool DurableSet::add_existing(const std::string& path) {
    if (std::ranges::find(files_, path, &File::path) != files_.end()) return true;
    auto f = std::make_unique<Fd>(open_regular(path, O_RDONLY));
    if (f->fd < 0) return false;
    files_.push_back({path, f->fd, std::move(f)});
    return true;
}

void DurableSet::include(int fd, const std::string& path) {
    for (File& f : files_)
        if (f.fd == fd) {
            f.out = Out::no;  // written to again
            return;
        }
    files_.push_back({path, fd, nullptr});
}

void DurableSet::exclude(int fd) {
    std::erase_if(files_, [&](const File& f) { return f.fd == fd && !f.owned; });
}

void DurableSet::leave(const std::string& path) {
    std::erase_if(files_, [&](const File& f) { return f.path == path; });
}

void DurableSet::write_out() {
    // Several files' writes are all started before the first is waited for.
    if (std::ranges::count(files_, Out::no, &File::out) > 1)
        for (const File& f : files_)
            if (f.out == Out::no) pc::start_write_out(f.fd);
    for (File& f : files_) {
        if (f.out != Out::no) continue;
        const bool in_order = pc::writes_out_in_order(f.fd);
        if (!pc::write_out(f.fd, in_order)) fail_io("cannot write", f.path);
        f.out = in_order ? Out::written : Out::flushed;
        durable_step("write-out", f.path);
        if (in_order) continue;
        unordered_ = true;
        if (f.made || !names_on_disk()) add_once(unnamed_, pc::directory_of(f.path));
    }
}

// Where the file system keeps no order, a file was flushed instead, and the entries of the
// directory it was written in may not be on the disk yet. A rename that takes it out of that
// directory, or takes the directory itself, must find them there (a staged set's commit list, a
// snapshot's folder), so that directory is flushed first; the directory renamed into, and
// every other one of a file flushed, with the set.
void DurableSet::name_before_moving(const std::string& from, const std::string& to) {
    if (!unordered_) return;
    const std::string left = pc::directory_of(from), entered = pc::directory_of(to);
    std::erase_if(unnamed_, [&](const std::string& dir) {
        const bool moving =
            dir == from || dir.starts_with(from + "/") || (dir == left && left != entered);
        if (moving) sync_directory(dir);
        return moving;
    });
    directory(entered);
}

void DurableSet::rename(const std::string& from, const std::string& to) {
    naming();
    name_before_moving(from, to);
    if (::rename(from.c_str(), to.c_str()) != 0) fail_io("cannot put in place", to);
    moved(from, to);
}

bool DurableSet::exchange(const std::string& from, const std::string& to) {
    naming();
    name_before_moving(from, to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    moved(from, to);
    return true;
}

void DurableSet::moved(const std::string& from, const std::string& to) {
    durable_step("rename", from + " " + to);
    // The file that was at to is no file's now: its flush would keep nothing, and a run that
    // replaces one file again and again would hold a descriptor for each version.
    std::erase_if(files_, [&](const File& f) { return f.path == to; });
    const std::string inside = from + "/";
    for (File& f : files_) {
        if (f.path == from)
            f.path = to;
        else if (f.path.starts_with(inside))
            f.path = to + f.path.substr(from.size());
    }
}

void DurableSet::directory(const std::string& dir) {
    add_once(directories_, dir);
}

void DurableSet::naming() {
    if (mark_ && !naming_) naming_ = mark_->naming();
    if (naming_) unordered_ = true;  // the mark is set only where order is not kept
}

void DurableSet::sync() {
    for (const File& f : files_) {
        if (f.out == Out::flushed) continue;  // and a rename changes no byte of it
        if (f.owned && !f.in_place)
            sync_file(f.fd, f.path);
        else
            sync_file_data(f.fd, f.path);
    }
    // A file flushed where order is not kept may have been named by a writer killed before
    // its own flush, as its bytes may have been written by one: its directory is flushed too,
    // unless the machine's mark vouches for its name (write_out).
    for (const std::string& dir : unnamed_) directory(dir);
    for (const std::string& dir : directories_) sync_directory(dir);
    files_.clear();
    directories_.clear();
    unnamed_.clear();
    unordered_ = false;
    if (std::exchange(naming_, false)) mark_->named();
}

void replace_files(DurableSet& set, const std::string& dir, const std::vector<NamedData>& files) {
    std::vector<std::string> temporaries;  // written and not yet renamed
    try {
        for (const auto& [name, data] : files)
            temporaries.push_back(set.write_temporary(dir, name, data));
        set.write_out();
        for (const auto& [name, data] : files) {
            set.rename(temporaries.front(), dir + "/" + name);
            temporaries.erase(temporaries.begin());
        }
    } catch (const BadInput&) {
        for (const std::string& t : temporaries) set.leave(t);
        unlink_all(temporaries);
        throw;
    }
    set.directory(dir);
}

void make_new_directory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) != 0) fail_io("cannot make", dir);
}

}  // namespace vnotebook
