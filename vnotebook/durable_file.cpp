#include "vnotebook/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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

std::optional<std::string> read_file(const std::string& path, size_t max_bytes) {
    Fd f(open_regular(path, O_RDONLY));
    if (f.fd < 0) return std::nullopt;
    std::string data;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_io("cannot read", path);
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
        if (data.size() > max_bytes)
            throw BadInput(path + ": larger than " + std::to_string(max_bytes) + " bytes");
    }
}

void sync_file(int fd, const std::string& path) {
    if (::fsync(fd) != 0) fail_io("cannot flush", path);
    durable_step("fsync", path);
}

void sync_file_data(int fd, const std::string& path) {
    if (::fdatasync(fd) != 0) fail_io("cannot flush", path);
    durable_step("fdatasync", path);
}

NewFiles::~NewFiles() = default;

void NewFiles::write(const std::string& path, std::string_view data) {
    auto f =
        std::make_unique<Fd>(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (f->fd < 0 || !write_all(f->fd, data)) fail_io("cannot write", path);
    files_.emplace_back(path, f->fd);
    owned_.push_back(std::move(f));
}

std::string NewFiles::write_temporary(const std::string& dir, std::string_view name,
                                      std::string_view data) {
    std::string tmp = dir + "/." + std::string(name) + ".XXXXXX";
    auto f = std::make_unique<Fd>(::mkostemp(tmp.data(), O_CLOEXEC));
    const std::string path = dir + "/" + std::string(name);
    if (f->fd < 0) fail_io("cannot write", path);
    if (!write_all(f->fd, data)) {
        unlink_all({tmp});
        fail_io("cannot write", path);
    }
    files_.emplace_back(tmp, f->fd);
    owned_.push_back(std::move(f));
    return tmp;
}

void NewFiles::include(int fd, const std::string& path) {
    files_.emplace_back(path, fd);
}

void NewFiles::flush() {
    // Only a hint to start the writes now; the fsync below is what is relied on.
    for (const auto& [path, fd] : files_) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (const auto& [path, fd] : files_) sync_file(fd, path);
    files_.clear();
    owned_.clear();
}

void write_new_file(const std::string& path, std::string_view data) {
    NewFiles f;
    f.write(path, data);
    f.flush();
}

void rename_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) fail_io("cannot put in place", to);
    durable_step("rename", from + " " + to);
}

void replace_files_unsynced(const std::string& dir, const std::vector<NamedData>& files,
                            NewFiles batch) {
    std::vector<std::string> temporaries;  // written and not yet renamed
    try {
        for (const auto& [name, data] : files)
            temporaries.push_back(batch.write_temporary(dir, name, data));
        batch.flush();
    } catch (const BadInput&) {
        unlink_all(temporaries);
        throw;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = dir + "/" + files[i].first;
        if (::rename(temporaries[i].c_str(), path.c_str()) != 0) {
            unlink_all({temporaries.begin() + static_cast<ptrdiff_t>(i), temporaries.end()});
            fail_io("cannot write", path);
        }
        durable_step("rename", temporaries[i] + " " + path);
    }
}

void replace_file_unsynced(const std::string& dir, std::string_view name, std::string_view data) {
    replace_files_unsynced(dir, {{std::string(name), data}});
}

void replace_file(const std::string& dir, std::string_view name, std::string_view data) {
    replace_file_unsynced(dir, name, data);
    sync_directory(dir);
}

void sync_directory(const std::string& dir) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0 || ::fsync(d.fd) != 0) fail_io("cannot flush", dir);
    durable_step("fsync-dir", dir);
}

void make_new_directory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) != 0) fail_io("cannot make", dir);
}

}  // namespace vnotebook
