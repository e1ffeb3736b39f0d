// The tools' files: what an input read takes and refuses, and what a replacement leaves.
#include "pc/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Status = pc::InputFile::Status;

class SafeFile : public ::testing::Test {
  protected:
    SafeFile() {
        std::string pattern = (fs::temp_directory_path() / "safe.XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~SafeFile() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string contents(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
};

TEST_F(SafeFile, AReadTakesAtMostTheCapAndSaysWhenThereWasMore) {
    struct Case {
        size_t size, cap;
        Status status;
        size_t taken;
    };
    for (const Case& c :
         {Case{0, 4, Status::ok, 0}, Case{4, 4, Status::ok, 4}, Case{5, 4, Status::too_long, 4},
          Case{100000, 256, Status::too_long, 256}}) {
        std::ofstream(path("f"), std::ios::binary | std::ios::trunc) << std::string(c.size, 'x');
        const auto in = pc::read_input_file(path("f").c_str(), c.cap);
        EXPECT_EQ(in.status, c.status) << c.size;
        EXPECT_EQ(in.bytes, std::string(c.taken, 'x')) << c.size;
        EXPECT_EQ(in.size, static_cast<off_t>(c.size)) << c.size;
    }
    EXPECT_EQ(pc::read_input_file(path("missing").c_str(), 4).status, Status::cannot_open);
    EXPECT_EQ(pc::open_input_stream(dir_.c_str()), nullptr);
}

TEST_F(SafeFile, AReplacementKeepsTheOldFilesPermissionsAndLeavesNoTemporary) {
    std::ofstream(path("out")) << "old";
    fs::permissions(path("out"), fs::perms(0640));
    EXPECT_EQ(pc::replace_file(path("out").c_str(), "new"), pc::ReplaceStatus::ok);
    EXPECT_EQ(contents("out"), "new");
    EXPECT_EQ(fs::status(path("out")).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeFile, AnUncommittedReplacementLeavesTheOldFileAndNoTemporary) {
    std::ofstream(path("out")) << "old";
    {
        pc::FileReplacement file;
        ASSERT_TRUE(file.open(path("out").c_str()));
        ASSERT_TRUE(file.write(std::string_view("half")));
        EXPECT_EQ(entries(), 2u);
    }
    EXPECT_EQ(contents("out"), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeFile, AFileTheUserMayNotWriteIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    std::ofstream(path("out")) << "old";
    fs::permissions(path("out"), fs::perms(0444));
    EXPECT_EQ(pc::replace_file(path("out").c_str(), "new"), pc::ReplaceStatus::cannot_open);
    EXPECT_EQ(contents("out"), "old");
}

// Whether a rename may count on the order of the file system's writes: ext4 keeps it through
// its journal, so one made without (or ext2) must be flushed file by file. Shown on loop
// devices, which needs root and mkfs.ext4.
TEST_F(SafeFile, Ext4KeepsOrderOnlyWithAJournal) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a loop device needs root";
    struct Case {
        const char* name;
        const char* features;
        bool in_order;
    };
    const Case cases[] = {{"journal", "", true}, {"none", "-O ^has_journal", false}};
    struct Mounted {
        std::string at;
        ~Mounted() {
            if (!at.empty()) {
                EXPECT_EQ(std::system(("umount " + at).c_str()), 0);
            }
        }
    } mounted[std::size(cases)];
    // Both mounted at once, so that each has a device of its own.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string image = path(c.name) + ".img", mnt = path(c.name);
        fs::create_directory(mnt);
        const std::string make = "truncate -s 16M " + image + " && mkfs.ext4 -q -F " + c.features +
                                 " " + image + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no mkfs.ext4";
        if (std::system(("mount -o loop " + image + " " + mnt + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no loop mount here";
        mounted[i].at = mnt;
    }
    // A kernel older than the journal thread's sysfs name tells no journal from none; ext4 is
    // then flushed as any file system that keeps no order.
    const std::string named = "test -e /sys/fs/ext4/$(basename $(findmnt -no SOURCE " +
                              path("journal") + "))/journal_task";
    if (std::system(named.c_str()) != 0) GTEST_SKIP() << "no journal_task in sysfs";
    for (const Case& c : cases) {
        const int fd = ::open((path(c.name) + "/f").c_str(), O_RDWR | O_CREAT, 0644);
        EXPECT_GE(fd, 0) << c.name;
        EXPECT_EQ(pc::writes_out_in_order(fd), c.in_order) << c.name;
        ::close(fd);
    }
}

}  // namespace
