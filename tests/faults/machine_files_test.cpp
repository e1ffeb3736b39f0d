// The machine directory's own files made hostile: links to devices, FIFOs, files too large, a
// linked lock file, a directory of someone else's files, a commit list cut short. Each is
// refused at once with a message, and nothing the machine did not write is removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "vnotebook/machine_store.h"

namespace {

namespace fs = std::filesystem;
using vnotebook::BadInput;
using vnotebook::MachineDirectory;

class MachineFiles : public testing::Test {
  protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "vnb-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        root_ = t;
        dir_ = root_ / "m";
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec_);
        fs::remove_all(root_);
    }

    // A machine with kordu's model data as its blob.
    void make_machine() const {
        auto m = MachineDirectory::create(dir_.string(), "default");
        const uint8_t model[] = {1, 2, 3};
        m->set_blob("model", model);
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The message of the BadInput that opening and reading the machine throws, "" for none.
    std::string open_failure() const {
        try {
            auto m = MachineDirectory::open(dir_.string());
            (void)m->area();
            (void)m->properties();
            (void)m->blob("model");
        } catch (const BadInput& e) {
            return e.what();
        }
        return "";
    }

    fs::path root_, dir_;
    std::error_code ec_;
};

struct Spoil {
    const char* name;
    std::function<void(const fs::path& dir)> spoil;
    const char* message;  // what the failure says after the file's path
};

void fifo(const fs::path& p) {
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
}
void zero_link(const fs::path& p) {
    fs::remove(p);
    fs::create_symlink("/dev/zero", p);
}

class SpoiltFile : public MachineFiles, public testing::WithParamInterface<Spoil> {};

// A read of /dev/zero never ends and a FIFO with no writer blocks: both must fail at once.
TEST_P(SpoiltFile, IsRefusedWithoutBlockingOrReadingWithoutEnd) {
    make_machine();
    GetParam().spoil(dir_);
    const std::string message = open_failure();
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

const Spoil kSpoilt[] = {
    {"area_links_to_dev_zero", [](const fs::path& d) { zero_link(d / "area.bin"); },
     "area.bin: not a regular file"},
    {"area_is_a_fifo", [](const fs::path& d) { fifo(d / "area.bin"); },
     "area.bin: not a regular file"},
    {"settings_link_to_dev_zero", [](const fs::path& d) { zero_link(d / "machine.json"); },
     "machine.json: not a regular file"},
    {"settings_are_a_fifo", [](const fs::path& d) { fifo(d / "machine.json"); },
     "machine.json: not a regular file"},
    {"settings_too_large",
     [](const fs::path& d) {
         std::ofstream(d / "machine.json", std::ios::app) << std::string(2 << 20, ' ');
     },
     "machine.json: larger than 1048576 bytes"},
    {"blob_links_to_dev_zero", [](const fs::path& d) { zero_link(d / "model.bin"); },
     "model.bin: not a regular file"},
    {"blob_is_a_fifo", [](const fs::path& d) { fifo(d / "model.bin"); },
     "model.bin: not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Machine, SpoiltFile, testing::ValuesIn(kSpoilt),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening the lock file must not create the target of a link put in its place.
TEST_F(MachineFiles, LockThatIsALinkIsRefusedAndItsTargetNotMade) {
    make_machine();
    fs::remove(dir_ / "lock");
    fs::create_symlink(root_ / "target", dir_ / "lock");
    EXPECT_NE(open_failure().find("lock"), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "target"));
}

TEST_F(MachineFiles, ReadOnlyMachineWithoutALockFileIsRead) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    make_machine();
    fs::remove(dir_ / "lock");
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(open_failure(), "");
    EXPECT_FALSE(fs::exists(dir_ / "lock"));
}

// A directory of someone's files is not taken for a machine: neither init nor a first use
// makes one there, and nothing in it is touched.
TEST_F(MachineFiles, NoMachineIsMadeAmongOtherFiles) {
    fs::create_directory(dir_);
    std::ofstream(dir_ / "bios.bin") << "the user's";
    const std::string refusal = "cannot use " + dir_.string() +
                                " as a machine directory: it holds other files and no machine";
    for (const auto& make : std::initializer_list<std::function<void()>>{
             [&] { MachineDirectory::create(dir_.string(), "default"); },
             [&] { MachineDirectory::open(dir_.string()); }}) {
        try {
            make();
            ADD_FAILURE() << "a machine was made";
        } catch (const BadInput& e) {
            EXPECT_EQ(e.what(), refusal);
        }
    }
    EXPECT_EQ(slurp(dir_ / "bios.bin"), "the user's");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(MachineFiles, InitRemovesTheBlobsTheMachineWroteAndNoOtherFile) {
    make_machine();
    std::ofstream(dir_ / "bios.bin") << "the user's";
    MachineDirectory::create(dir_.string(), "default");
    EXPECT_FALSE(fs::exists(dir_ / "model.bin"));
    EXPECT_EQ(slurp(dir_ / "bios.bin"), "the user's");
}

// A restore killed while it wrote its commit list leaves a list without its end mark: the
// replacement was never committed and the machine stays as it was.
TEST_F(MachineFiles, CommitListWithoutItsEndMarkCommitsNothing) {
    for (const char* list : {"", "area.bin\nmachine.json\n", "area.bin\nmachine.json\nen"}) {
        make_machine();
        const std::string area = slurp(dir_ / "area.bin");
        const fs::path stage = dir_ / ".restore";
        fs::create_directory(stage);
        std::ofstream(stage / "area.bin") << std::string(256, 'U');
        std::ofstream(stage / "machine.json") << slurp(dir_ / "machine.json");
        std::ofstream(stage / "commit") << list;
        EXPECT_EQ(open_failure(), "") << list;
        EXPECT_EQ(slurp(dir_ / "model.bin"), "\x01\x02\x03") << list;
        EXPECT_EQ(slurp(dir_ / "area.bin"), area) << list;
        EXPECT_FALSE(fs::exists(stage)) << list;
    }
}

}  // namespace
