#include "vnotebook/machine_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/case_name.h"
#include "vnotebook/durable_file.h"
#include "vnotebook/profiles.h"
#include "vnotebook/snapshot.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;

class MachineDir : public testing::Test {
  protected:
    // The flushes most tests here check are those of a file system that keeps order (ext4
    // with its journal, XFS, tmpfs): the temporary directory's where it does, else /dev/shm's.
    virtual std::string base() const {
        const std::string temp = fs::temp_directory_path().string();
        for (const std::string& b : {temp, std::string("/dev/shm")})
            if (keeps_order(b)) return b;
        return temp;
    }
    void SetUp() override {
        const std::string b = base();
        if (b.empty()) GTEST_SKIP() << "no file system here keeps no order";
        std::string t = b + "/vnb-store-XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        root_ = t;
        dir_ = root_ + "/m";
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }
    // For a test of the flushes where order is kept.
    bool unordered() const { return !keeps_order(root_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string contents(const std::string& file) {
        std::ifstream f(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    std::string slurp(const std::string& name) const { return contents(path(name)); }
    void put(const std::string& name, const std::string& data) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << data;
    }
    // Saves the machine's files as snapshot s.
    static void save_s(MachineDirectory& m) { m.save_snapshot("s"); }
    // Puts a link to a copy of the file in the file's place.
    void link_to_copy(const std::string& name, const std::string& copy) const {
        fs::copy(path(name), copy,
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        fs::remove_all(path(name));
        fs::create_symlink(copy, path(name));
    }
    // Makes the snapshot in folder look taken long ago, its files as they were.
    void backdate_manifest(const std::string& folder) const {
        auto manifest = nlohmann::json::parse(slurp(folder + "/manifest.json"));
        manifest["taken"] = "2000-01-01T00:00:00Z";
        put(folder + "/manifest.json", manifest.dump(2) + "\n");
    }
    // A durable step as the tests name it: M for the machine's directory and * for the random
    // part of a temporary name.
    std::string named(const std::string& step) const {
        static const std::regex temporary(
            R"((\.(area\.bin\.|machine\.json\.|model\.bin\.|~manifest\.|~))\w{6})");
        std::string s = std::regex_replace(step, temporary, "$1*");
        for (size_t at; (at = s.find(dir_)) != std::string::npos;) s.replace(at, dir_.size(), "M");
        return s;
    }
    // The durable steps change takes. The observer goes with a change that throws too: left
    // behind, it would outlive this fixture.
    std::vector<std::string> durable_steps_of(const std::function<void()>& change) const {
        std::vector<std::string> steps;
        observe_durable_steps([&](const std::string& step) { steps.push_back(named(step)); });
        struct Unobserve {
            ~Unobserve() { observe_durable_steps(nullptr); }
        } unobserve;
        change();
        return steps;
    }
    // Runs change on the machine in a child process that dies once the step named is done.
    void killed_after(const std::string& step,
                      const std::function<void(MachineDirectory&)>& change) const {
        const pid_t child = fork();
        if (child == 0) {
            auto m = MachineDirectory::open(dir_);
            observe_durable_steps([&](const std::string& done) {
                if (named(done) == step) _exit(0);
            });
            change(*m);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "never reached " << step;
    }
    ino_t inode(const std::string& name) const {
        struct stat st {};
        return ::lstat(path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Properties enough to take machine.json's text past one disk sector.
    static std::vector<std::pair<std::string, std::string>> many_devices() {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int d = 0; d < 16; ++d)
            pairs.push_back({std::string("pci.02:0") + "0123456789abcdef"[d] + ".0", "8086:1111"});
        return pairs;
    }

    void expect_the_steps_of_every_change(bool in_order);

    std::string root_, dir_;
};

TEST_F(MachineDir, FirstUseMakesTheMachineFromTheProfile) {
    auto m = MachineDirectory::open(dir_, "layout-nv");
    EXPECT_EQ(m->profile(), "layout-nv");
    EXPECT_EQ(m->get("pci.01:00.0"), "10DE:0407");
    EXPECT_EQ(m->area(), profile_image("layout-nv").area);
    EXPECT_EQ(fs::file_size(path("area.bin")), 256u);

    auto j = nlohmann::json::parse(slurp("machine.json"));
    EXPECT_EQ(j["format"], 1);
    EXPECT_EQ(j["profile"], "layout-nv");
    EXPECT_EQ(j["properties"]["pci.01:00.0"], "10DE:0407");
    EXPECT_FALSE(j["properties"].contains("ec.fault"));  // defaults are not written

    // A machine that exists keeps what it has, whatever profile a later open names.
    m->set("ec.latency", "5");
    auto again = Machine::open_directory(dir_, "unsupported");
    EXPECT_EQ(again->get("pci.01:00.0"), "10DE:0407");
    EXPECT_EQ(again->get("ec.latency"), "5");
}

// A store of the bytes the area holds writes nothing (the file keeps its modification time)
// and is still flushed; a store of others is written.
TEST_F(MachineDir, StoringTheBytesHeldWritesNothingButFlushes) {
    auto m = MachineDirectory::open(dir_);
    m->write_area_byte(3, 0x41);
    const auto written = fs::last_write_time(path("area.bin"));
    usleep(20000);  // past the file system's clock tick
    EXPECT_EQ(durable_steps_of([&] { m->write_area_byte(3, 0x41); }),
              (std::vector<std::string>{"fdatasync M/area.bin", "unlock M"}));
    EXPECT_EQ(fs::last_write_time(path("area.bin")), written);
    m->write_area_byte(3, 0x42);
    EXPECT_NE(fs::last_write_time(path("area.bin")), written);
    EXPECT_EQ(slurp("area.bin")[3], 0x42);
}

// A byte alone is stored into area.bin's page mapped. A file cut short under the machine by
// another hand makes that store fault: the fault is caught, and the byte written through the
// file instead, as any store is.
TEST_F(MachineDir, AByteStoredIntoAnAreaCutShortUnderTheMachineIsWrittenNotAFault) {
    auto m = MachineDirectory::open(dir_, "default", true);
    m->write_area_byte(3, 0x41);
    EXPECT_EQ(slurp("area.bin")[3], 0x41);
    ASSERT_EQ(::truncate(path("area.bin").c_str(), 0), 0);
    m->write_area_byte(5, 0x42);
    m->release();
    EXPECT_EQ(slurp("area.bin"), std::string(5, '\0') + "B");
}

TEST_F(MachineDir, EveryChangeIsOnDiskForTheNextReader) {
    auto writer = MachineDirectory::open(dir_);
    auto reader = MachineDirectory::open(dir_);
    (void)reader->get("ec.fault");  // warm the reader's cache

    const uint8_t abc[] = {'A', 'B', 'C'};
    writer->write_area(0x10, abc);
    writer->write_area_byte(0xFF, 0x5A);
    writer->set("ec.fault", "late=0x1f");
    const uint8_t blob[] = {1, 2, 3, 0, 255};
    writer->set_blob("model", blob);

    Area expected = profile_image("default").area;
    std::copy(std::begin(abc), std::end(abc), expected.begin() + 0x10);
    expected[0xFF] = 0x5A;
    EXPECT_EQ(reader->area(), expected);
    EXPECT_EQ(reader->get("ec.fault"), "late=1F");
    EXPECT_EQ(reader->blob("model"), std::vector<uint8_t>(std::begin(blob), std::end(blob)));
    EXPECT_TRUE(reader->blob("never").empty());
    EXPECT_EQ(slurp("area.bin").substr(0x10, 3), "ABC");
    EXPECT_EQ(slurp("model.bin"), std::string("\x01\x02\x03\x00\xFF", 5));

    // A script that replaces machine.json by hand with as many bytes is seen too.
    std::string json = slurp("machine.json");
    size_t at = json.find("late=1F");
    json.replace(at, 7, "late=2E");
    put("machine.json", json);
    EXPECT_EQ(reader->get("ec.fault"), "late=2E");
    EXPECT_EQ(reader->properties().at("ec.fault"), "late=2E");
}

// The durable steps of each kind of change, as the file layer reports them. Where the file
// system keeps order, every new file is written out (with the area bytes stored before it)
// before the first rename, and only then are the files flushed where they now are, then the
// directories, so that the flushes cost one journal commit. Where it keeps none (an ext4 made
// without a journal, btrfs, NFS), each file is flushed before its rename, and a directory
// before a rename takes an entry out of it or takes it whole (a staged set's commit list, a
// snapshot's folder); the directory renamed into, and that of every new file flushed, is
// flushed after, and no file twice. The machine's mark is set before the first new name and
// cleared after the last flush, so a file kept or written over in place needs no flush of its
// directory. Either way nothing is left unflushed when another process can get the lock.
void MachineDir::expect_the_steps_of_every_change(bool in_order) {
    struct Case {
        const char* what;
        std::function<void(MachineDirectory&)> change;
        // M: the machine, *: a temporary file's random part
        std::vector<std::string> in_order, unordered;
    };
    static const uint8_t two[] = {1, 2}, three[] = {1, 2, 3};
    const std::vector<Case> cases = {
        {"area byte",
         [](MachineDirectory& m) { m.write_area_byte(3, 0x41); },
         {"fdatasync M/area.bin", "unlock M"},
         {"fdatasync M/area.bin", "unlock M"}},
        // machine.json is one sector while its text fits in one: a change is one write there.
        {"property",
         [](MachineDirectory& m) { m.set("ec.latency", "9"); },
         {"fdatasync M/machine.json", "unlock M"},
         {"fdatasync M/machine.json", "unlock M"}},
        {"property to the value it has",
         [](MachineDirectory& m) { m.set("ec.latency", "9"); },
         {"fsync M/machine.json", "unlock M"},
         {"fsync M/machine.json", "unlock M"}},
        {"properties past a sector",
         [&](MachineDirectory& m) { m.set_all(many_devices()); },
         {"write-out M/.machine.json.*", "rename M/.machine.json.* M/machine.json",
          "fsync M/machine.json", "fsync-dir M", "unlock M"},
         {"mark M", "write-out M/.machine.json.*", "rename M/.machine.json.* M/machine.json",
          "fsync-dir M", "unmark M", "unlock M"}},
        {"new blob",
         [&](MachineDirectory& m) { m.set_blob("model", two); },
         {"write-out M/.machine.json.*", "write-out M/.model.bin.*",
          "rename M/.machine.json.* M/machine.json", "rename M/.model.bin.* M/model.bin",
          "fsync M/machine.json", "fsync M/model.bin", "fsync-dir M", "unlock M"},
         {"mark M", "write-out M/.machine.json.*", "write-out M/.model.bin.*",
          "rename M/.machine.json.* M/machine.json", "rename M/.model.bin.* M/model.bin",
          "fsync-dir M", "unmark M", "unlock M"}},
        {"blob it has",
         [&](MachineDirectory& m) { m.set_blob("model", three); },
         {"write-out M/.model.bin.*", "rename M/.model.bin.* M/model.bin", "fsync M/model.bin",
          "fsync-dir M", "unlock M"},
         {"mark M", "write-out M/.model.bin.*", "rename M/.model.bin.* M/model.bin", "fsync-dir M",
          "unmark M", "unlock M"}},
        {"blob to the bytes it holds",
         [&](MachineDirectory& m) { m.set_blob("model", three); },
         {"fsync M/model.bin", "unlock M"},
         {"fsync M/model.bin", "unlock M"}},
        {"transaction that changes nothing",
         [](MachineDirectory& m) { m.transact([](const MachineFiles&) { return std::nullopt; }); },
         {"unlock M"},
         {"unlock M"}},
        {"all files",
         [&](MachineDirectory& m) {
             m.transact([&](const MachineFiles&) {
                 return check_machine_files(profile_files("default"), dir_);
             });
         },
         {"write-out M/.restore/area.bin", "write-out M/.restore/machine.json",
          "write-out M/.restore/commit", "rename M/.restore/area.bin M/area.bin",
          "rename M/.restore/machine.json M/machine.json", "fsync M/area.bin",
          "fsync M/machine.json", "fsync-dir M", "unlock M"},
         {"mark M", "write-out M/.restore/area.bin", "write-out M/.restore/machine.json",
          "write-out M/.restore/commit", "fsync-dir M/.restore",
          "rename M/.restore/area.bin M/area.bin", "rename M/.restore/machine.json M/machine.json",
          "fsync-dir M", "unmark M", "unlock M"}},
        {"snapshot",
         [&](MachineDirectory& m) { save_s(m); },
         {"write-out M/snapshots/.~*/area.bin", "write-out M/snapshots/.~*/machine.json",
          "write-out M/snapshots/.~*/manifest.json", "rename M/snapshots/.~* M/snapshots/s",
          "fsync-dir M/snapshots", "fsync-dir M", "unlock M"},
         {"mark M", "write-out M/snapshots/.~*/area.bin", "write-out M/snapshots/.~*/machine.json",
          "write-out M/snapshots/.~*/manifest.json", "fsync-dir M/snapshots/.~*",
          "rename M/snapshots/.~* M/snapshots/s", "fsync-dir M/snapshots", "fsync-dir M",
          "unmark M", "unlock M"}},
        {"made anew over a machine that holds the profile's files",
         [&](MachineDirectory&) { MachineDirectory::create(dir_, "default"); },
         {"write-out M/area.bin", "write-out M/machine.json", "write-out M/snapshots/.~*/area.bin",
          "write-out M/snapshots/.~*/machine.json", "write-out M/snapshots/.~*/manifest.json",
          "rename M/snapshots/.~* M/snapshots/origin", "fsync-dir M/snapshots", "unlock M"},
         // area.bin and machine.json are written over in place, under names the mark vouches for
         {"mark M", "write-out M/area.bin", "write-out M/machine.json",
          "write-out M/snapshots/.~*/area.bin", "write-out M/snapshots/.~*/machine.json",
          "write-out M/snapshots/.~*/manifest.json", "fsync-dir M/snapshots/.~*",
          "rename M/snapshots/.~* M/snapshots/origin", "fsync-dir M/snapshots", "unmark M",
          "unlock M"}},
        {"made anew again, an origin taken earlier",
         [&](MachineDirectory&) {
             backdate_manifest("snapshots/origin");
             MachineDirectory::create(dir_, "default");
         },
         {"write-out M/area.bin", "write-out M/machine.json", "write-out M/snapshots/.~manifest.*",
          "rename M/snapshots/.~manifest.* M/snapshots/origin/manifest.json",
          "fsync-dir M/snapshots", "unlock M"},
         // the origin's files were flushed by the save that named them
         {"mark M", "write-out M/area.bin", "write-out M/machine.json",
          "write-out M/snapshots/.~manifest.*", "fsync-dir M/snapshots",
          "rename M/snapshots/.~manifest.* M/snapshots/origin/manifest.json",
          "fsync-dir M/snapshots/origin", "unmark M", "unlock M"}},
        {"all files, one of them changed",
         [&](MachineDirectory& m) {
             m.write_area_byte(3, 0x41);
             m.transact([&](const MachineFiles&) {
                 return check_machine_files(profile_files("default"), dir_);
             });
         },
         {"fdatasync M/area.bin", "unlock M", "write-out M/machine.json", "write-out M/area.bin",
          "fsync M/machine.json", "fdatasync M/area.bin", "unlock M"},
         {"fdatasync M/area.bin", "unlock M", "write-out M/machine.json", "write-out M/area.bin",
          "unlock M"}},
        // The snapshot it replaces is left as the folder the next save writes over.
        {"snapshot of a changed machine",
         [&](MachineDirectory& m) {
             m.write_area_byte(7, 0x61);
             save_s(m);
         },
         {"fdatasync M/area.bin", "unlock M", "write-out M/snapshots/.~*/area.bin",
          "write-out M/snapshots/.~*/machine.json", "write-out M/snapshots/.~*/manifest.json",
          "rename M/snapshots/.~* M/snapshots/s", "fsync-dir M/snapshots", "unlock M"},
         {"fdatasync M/area.bin", "unlock M", "mark M", "write-out M/snapshots/.~*/area.bin",
          "write-out M/snapshots/.~*/machine.json", "write-out M/snapshots/.~*/manifest.json",
          "fsync-dir M/snapshots/.~*", "rename M/snapshots/.~* M/snapshots/s",
          "fsync-dir M/snapshots", "unmark M", "unlock M"}},
        // Its machine.json holds the machine's already: kept, and where order is not kept not
        // flushed either, as the save that wrote it flushed it.
        {"snapshot over the folder a save left",
         [&](MachineDirectory& m) {
             for (const auto& e : fs::directory_iterator(path("snapshots")))
                 if (const std::string name = e.path().filename(); name.starts_with(".~"))
                     backdate_manifest("snapshots/" + name);
             m.write_area_byte(7, 0x62);
             save_s(m);
         },
         {"fdatasync M/area.bin", "unlock M", "write-out M/snapshots/.~*/area.bin",
          "write-out M/snapshots/.~*/machine.json", "write-out M/snapshots/.~*/manifest.json",
          "rename M/snapshots/.~* M/snapshots/s", "fsync-dir M/snapshots", "unlock M"},
         {"fdatasync M/area.bin", "unlock M", "mark M", "write-out M/snapshots/.~*/area.bin",
          "write-out M/snapshots/.~*/manifest.json", "rename M/snapshots/.~* M/snapshots/s",
          "fsync-dir M/snapshots", "unmark M", "unlock M"}},
    };
    for (const Case& c : cases) {
        auto m = MachineDirectory::open(dir_);
        EXPECT_EQ(durable_steps_of([&] { c.change(*m); }), in_order ? c.in_order : c.unordered)
            << c.what;
    }
}

TEST_F(MachineDir, EveryChangeIsFlushedInOrderBeforeTheLockIsLetGo) {
    if (unordered()) GTEST_SKIP() << "no file system here keeps order";
    expect_the_steps_of_every_change(true);
}

class UnorderedMachineDir : public MachineDir {
  protected:
    std::string base() const override {
        const std::string temp = fs::temp_directory_path().string();
        return keeps_order(temp) ? "" : temp;
    }
};

TEST_F(UnorderedMachineDir, EachFileIsFlushedBeforeItsRenameAndEachDirectoryOnce) {
    expect_the_steps_of_every_change(false);
}

// A save killed after its rename and before its folders' flush leaves names that only memory
// holds: the mark stays set, and whoever takes the lock next, a reader too, flushes every file
// and folder of the machine before anything else (each folder after what it holds) and clears
// it. The holder after that has nothing to mend.
TEST_F(UnorderedMachineDir, AChangeKilledBeforeItsLastFlushLeavesTheMarkForTheNextHolder) {
    killed_after("rename M/snapshots/.~* M/snapshots/s", [](MachineDirectory& m) { save_s(m); });
    EXPECT_EQ(slurp("lock"), "1");
    auto read = [&] { (void)MachineDirectory::open(dir_)->area(); };
    const std::vector<std::string> steps = durable_steps_of(read);
    const auto mended = std::ranges::find(steps, "unmark M");
    ASSERT_NE(mended, steps.end());
    const std::vector<std::string> before(steps.begin(), mended);
    auto at = [&](const std::string& step) { return std::ranges::find(before, step); };
    for (const char* step : {"fsync M/area.bin", "fsync M/machine.json",
                             "fsync M/snapshots/s/area.bin", "fsync M/snapshots/s/manifest.json"})
        EXPECT_NE(at(step), before.end()) << step;
    EXPECT_LT(at("fsync M/snapshots/s/area.bin"), at("fsync-dir M/snapshots/s"));
    EXPECT_LT(at("fsync-dir M/snapshots/s"), at("fsync-dir M/snapshots"));
    EXPECT_EQ(before.back(), "fsync-dir M");
    EXPECT_EQ(std::vector<std::string>(mended + 1, steps.end()),
              (std::vector<std::string>{"unlock M", "unlock M"}));
    EXPECT_EQ(slurp("lock"), "0");
    EXPECT_EQ(durable_steps_of(read), (std::vector<std::string>{"unlock M", "unlock M"}));
}

// A change that fails once it set the mark leaves it set, as what it named may be in memory
// only; the next holder mends it.
TEST_F(UnorderedMachineDir, AChangeThatFailsLeavesTheMarkSet) {
    auto m = MachineDirectory::open(dir_);
    fs::remove_all(path("snapshots"));
    put("snapshots", "in the way");
    EXPECT_THROW(m->save_snapshot("s"), BadInput);
    EXPECT_EQ(slurp("lock"), "1");
    const auto steps = durable_steps_of([&] { (void)MachineDirectory::open(dir_)->area(); });
    EXPECT_NE(std::ranges::find(steps, "unmark M"), steps.end());
    EXPECT_EQ(slurp("lock"), "0");
}

// The mark is the lock file's first byte: anything but '0', or no byte at all, is taken for a
// change cut short (a lock file written by another hand too), mended by flushing the machine's
// folders and then cleared.
TEST_F(MachineDir, ALockFileThatIsNotClearIsMendedByTheNextHolder) {
    struct Case {
        std::string lock;
        bool mended;
    };
    const std::vector<Case> cases = {{"", false},           {"0", false},
                                     {"0 and more", false}, {"1", true},
                                     {"X", true},           {std::string(1, '\0'), true},
                                     {"1 and more", true}};
    for (const Case& c : cases) {
        put("lock", c.lock);
        const auto steps = durable_steps_of([&] { (void)MachineDirectory::open(dir_)->area(); });
        EXPECT_EQ(std::ranges::find(steps, "unmark M") != steps.end(), c.mended) << c.lock;
        EXPECT_EQ(slurp("lock"), c.mended ? "0" + c.lock.substr(1) : c.lock) << c.lock;
    }
}

// A machine reached through a symbolic link to its folder is mended as any other: the link is
// the way to the machine, not a link inside it.
TEST_F(MachineDir, AMarkIsMendedThroughALinkToTheMachine) {
    (void)MachineDirectory::open(dir_);
    put("lock", "1");
    const std::string link = root_ + "/link";
    fs::create_symlink(dir_, link);
    EXPECT_EQ(MachineDirectory::open(link)->get("ec.fault"), "none");
    EXPECT_EQ(slurp("lock"), "0");
}

// machine.json is written in place only where that changes it alone: a file named elsewhere
// too (a hard link, or a symbolic link's target) keeps its bytes, and the machine gets a file
// of its own.
TEST_F(MachineDir, SettingsNamedElsewhereAreReplacedNotOverwritten) {
    struct Case {
        const char* what;
        std::function<void(const std::string& settings, const std::string& other)> name_twice;
    };
    const std::vector<Case> cases = {
        {"hard link",
         [](const std::string& s, const std::string& o) { fs::create_hard_link(s, o); }},
        {"symbolic link",
         [](const std::string& s, const std::string& o) {
             fs::rename(s, o);
             fs::create_symlink(o, s);
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        MachineDirectory::open(dir_);
        const std::string other = root_ + "/other.json";
        fs::remove(other);
        c.name_twice(path("machine.json"), other);
        const std::string before = slurp("machine.json");
        MachineDirectory::open(dir_)->set("ec.latency", "9");
        std::ifstream in(other);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("machine.json")))) << c.what;
        EXPECT_EQ(MachineDirectory::open(dir_)->get("ec.latency"), "9") << c.what;
    }
}

// A run that keeps the lock flushes its writes once, when it lets the lock go.
TEST_F(MachineDir, KeptLockFlushesOnceWhenReleased) {
    if (unordered()) GTEST_SKIP() << "no file system here keeps order";
    MachineDirectory::open(dir_);
    auto m = MachineDirectory::open(dir_, "default", true);
    EXPECT_EQ(durable_steps_of([&] {
                  for (uint8_t off = 0; off < 4; ++off) m->write_area_byte(off, 0x41);
              }),
              std::vector<std::string>{});
    EXPECT_EQ(durable_steps_of([&] { m->release(); }),
              (std::vector<std::string>{"fdatasync M/area.bin", "unlock M"}));
    EXPECT_EQ(slurp("area.bin").substr(0, 4), "AAAA");

    // Bytes stored before a file is replaced are written out with its temporary, before the
    // rename; all is flushed once, when the lock is let go, and bytes stored after the
    // replacement with it.
    const uint8_t blob[] = {7};
    EXPECT_EQ(durable_steps_of([&] {
                  m->write_area_byte(4, 0x42);
                  m->set_blob("model", blob);
                  m->write_area_byte(5, 0x43);
              }),
              (std::vector<std::string>{
                  "write-out M/area.bin", "write-out M/.machine.json.*", "write-out M/.model.bin.*",
                  "rename M/.machine.json.* M/machine.json", "rename M/.model.bin.* M/model.bin"}));
    EXPECT_EQ(durable_steps_of([&] { m->release(); }),
              (std::vector<std::string>{"fdatasync M/area.bin", "fsync M/machine.json",
                                        "fsync M/model.bin", "fsync-dir M", "unlock M"}));
    EXPECT_EQ(slurp("area.bin")[4], 'B');
}

// A run that keeps the lock and replaces one file many times holds only its latest version
// for the flush: the versions it replaced are no file's any more, and each held open would
// take a descriptor until the run ran out of them. One it overwrites in place again and again
// is held once.
TEST_F(MachineDir, KeptLockFlushesOnlyTheLatestOfAFileReplacedAgain) {
    if (unordered()) GTEST_SKIP() << "no file system here keeps order";
    MachineDirectory::open(dir_);
    auto m = MachineDirectory::open(dir_, "default", true);
    for (const char* latency : {"7", "8", "9"}) m->set("ec.latency", latency);
    EXPECT_EQ(durable_steps_of([&] { m->release(); }),
              (std::vector<std::string>{"fdatasync M/machine.json", "unlock M"}));
    m->set_all(many_devices());
    for (const char* latency : {"7", "8", "9"}) m->set("ec.latency", latency);
    EXPECT_EQ(durable_steps_of([&] { m->release(); }),
              (std::vector<std::string>{"fsync M/machine.json", "fsync-dir M", "unlock M"}));

    const pid_t child = fork();
    if (child == 0) {
        const rlimit few = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
        auto kept = MachineDirectory::open(dir_, "default", true);
        try {
            for (int i = 0; i < 200; ++i) kept->set("ec.latency", std::to_string(i % 10));
            kept->set_all(many_devices());
            for (int i = 0; i < 200; ++i) kept->set("ec.latency", std::to_string(i % 10));
            kept->release();
        } catch (const BadInput&) {
            _exit(1);
        }
        _exit(MachineDirectory::open(dir_)->get("ec.latency") == "9" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "200 replacements in one run";
}

// A child forked while a run keeps the lock takes a lock of its own: it waits for the parent.
TEST_F(MachineDir, ForkedChildOfAKeptLockWaitsForIt) {
    MachineDirectory::open(dir_);
    auto m = MachineDirectory::open(dir_, "default", true);
    m->write_area_byte(0, 0x41);
    const pid_t child = fork();
    if (child == 0) _exit(m->area_byte(0) == 0x41 ? 0 : 1);
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child read under the parent's lock";
    m->release();
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A command that changes the machine holds the exclusive lock from its open: no other process
// reads between its look and its change, and the change is flushed when it lets go.
TEST_F(MachineDir, OpenToChangeHoldsTheExclusiveLockUntilReleased) {
    MachineDirectory::open(dir_);
    auto m = MachineDirectory::open_to_change(dir_);
    const pid_t child = fork();
    if (child == 0) _exit(MachineDirectory::open(dir_)->get("ec.latency") == "9" ? 0 : 1);
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child read before the change";
    EXPECT_EQ(durable_steps_of([&] {
                  m->set("ec.latency", "9");
                  m->release();
              }),
              (std::vector<std::string>{"fdatasync M/machine.json", "unlock M"}));
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Bytes stored under a kept lock and then replaced with the whole machine leave nothing to
// flush through the file that was replaced.
TEST_F(MachineDir, KeptLockStoreThenReplacementIsLetGoCleanly) {
    MachineDirectory::open(dir_);
    MachineFiles after = profile_files("layout-nv");
    after["area.bin"][0] = 'X';
    auto m = MachineDirectory::open(dir_, "default", true);
    m->write_area_byte(0, 0x41);
    m->transact([&](const MachineFiles&) { return check_machine_files(after, dir_); });
    m->release();
    EXPECT_EQ(slurp("area.bin"), after.at("area.bin"));
}

// A replacement of all the files killed at one of its steps: the next open completes it when
// every file its list names reached the disk whole (in the stage or already in place), and
// otherwise leaves the old machine. A damaged staged file stands for one the disk lost. The
// killed run may have left its files only in memory, so the open that completes it writes out
// what is still staged before renaming it, and flushes all.
TEST_F(MachineDir, KilledReplacementIsCompletedOnlyWhenItsFilesAreWhole) {
    if (unordered()) GTEST_SKIP() << "no file system here keeps order";
    struct Case {
        const char* step;     // the process dies once this step is done
        const char* damaged;  // a staged file cut short afterwards, or none
        bool completed;
        std::vector<std::string> next_open;  // the durable steps of the open after it
    };
    const std::vector<std::string> all_staged = {"write-out M/.restore/area.bin",
                                                 "write-out M/.restore/machine.json",
                                                 "rename M/.restore/area.bin M/area.bin",
                                                 "rename M/.restore/machine.json M/machine.json",
                                                 "fsync M/area.bin",
                                                 "fsync M/machine.json",
                                                 "fsync-dir M",
                                                 "unlock M"};
    const std::vector<Case> cases = {
        {"write-out M/.restore/area.bin", nullptr, true, all_staged},
        {"write-out M/.restore/commit", nullptr, true, all_staged},
        {"write-out M/.restore/commit", "area.bin", false, {"unlock M"}},
        {"write-out M/.restore/commit", "machine.json", false, {"unlock M"}},
        {"rename M/.restore/area.bin M/area.bin",
         nullptr,
         true,
         {"write-out M/area.bin", "write-out M/.restore/machine.json",
          "rename M/.restore/machine.json M/machine.json", "fsync M/area.bin",
          "fsync M/machine.json", "fsync-dir M", "unlock M"}},
        {"rename M/.restore/machine.json M/machine.json",
         nullptr,
         true,
         {"write-out M/area.bin", "write-out M/machine.json", "fsync M/area.bin",
          "fsync M/machine.json", "fsync-dir M", "unlock M"}},
    };
    const MachineFiles before = profile_files("default");
    MachineFiles after = profile_files("layout-nv");
    after["area.bin"][0] = 'X';
    for (const Case& c : cases) {
        const std::string what = std::string(c.step) + " " + (c.damaged ? c.damaged : "");
        MachineDirectory::create(dir_, "default");
        killed_after(c.step, [&](MachineDirectory& m) {
            m.transact([&](const MachineFiles&) { return check_machine_files(after, dir_); });
        });
        if (c.damaged) fs::resize_file(path(".restore/") + c.damaged, 10);

        std::unique_ptr<MachineDirectory> m;
        EXPECT_EQ(durable_steps_of([&] { m = MachineDirectory::open(dir_); }), c.next_open) << what;
        EXPECT_EQ(m->profile(), c.completed ? "layout-nv" : "default") << what;
        EXPECT_EQ(slurp("area.bin"), (c.completed ? after : before).at("area.bin")) << what;
        EXPECT_FALSE(fs::exists(path(".restore"))) << what;
    }
}

// A replacement killed once its list was written, with a staged file the disk lost whose bytes
// the machine's own file holds already: the replacement is completed around it, and the file
// cut short is not put over the whole one.
TEST_F(MachineDir, KilledReplacementKeepsAFileInPlaceOverItsDamagedStagedCopy) {
    MachineDirectory::create(dir_, "default");
    MachineFiles after = profile_files("layout-nv");
    after["area.bin"][0] = 'X';
    killed_after("write-out M/.restore/commit", [&](MachineDirectory& m) {
        m.transact([&](const MachineFiles&) { return check_machine_files(after, dir_); });
    });
    put("area.bin", after.at("area.bin"));
    fs::resize_file(path(".restore/area.bin"), 10);

    auto m = MachineDirectory::open(dir_);
    EXPECT_EQ(m->profile(), "layout-nv");
    EXPECT_EQ(slurp("area.bin"), after.at("area.bin"));
    EXPECT_FALSE(fs::exists(path(".restore")));
}

// A set that changes one file writes it alone: a file of one sector over itself in place, in one
// write, a larger one by its rename. Killed between any two steps, the machine holds the old
// file or the new, and the next open removes a temporary left.
TEST_F(MachineDir, KilledSetOfOneChangedFileLeavesTheOldFileOrTheNew) {
    struct Case {
        std::string file, step;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"area.bin", "write-out M/area.bin", true},
        {"model.bin", "write-out M/.model.bin.*", false},
        {"model.bin", "rename M/.model.bin.* M/model.bin", true},
    };
    const uint8_t model[600] = {};
    for (const Case& c : cases) {
        const std::string what = c.file + " " + c.step;
        MachineDirectory::create(dir_, "default");
        MachineDirectory::open(dir_)->set_blob("model", model);
        MachineFiles before;
        MachineDirectory::open(dir_)->inspect([&](const MachineFiles& f) { before = f; });
        MachineFiles after = before;
        after[c.file][0] = 'X';
        killed_after(c.step, [&](MachineDirectory& m) {
            m.transact([&](const MachineFiles&) { return check_machine_files(after, dir_); });
        });
        MachineDirectory::open(dir_)->inspect(
            [&](const MachineFiles& now) { EXPECT_EQ(now, c.replaced ? after : before) << what; });
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
        EXPECT_EQ(names, (std::set<std::string>{"area.bin", "lock", "machine.json", "model.bin",
                                                "snapshots"}))
            << what;
    }
}

// A machine file stays in place only when it is a regular file that holds the new bytes; one
// that does not is written over in place, and a link is replaced, never written through.
TEST_F(MachineDir, SetKeepsAMachineFileOnlyWhenItHoldsTheNewBytes) {
    if (unordered()) GTEST_SKIP() << "no file system here keeps order";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> steps;
    };
    const std::string copy = root_ + "/copy";
    const std::vector<Case> cases = {
        {"as made",
         [] {},
         {"write-out M/area.bin", "write-out M/machine.json", "fsync M/area.bin",
          "fsync M/machine.json", "unlock M"}},
        {"a byte changed",
         [&] {
             std::string area = slurp("area.bin");
             area[0x20] ^= 1;
             put("area.bin", area);
         },
         {"write-out M/machine.json", "write-out M/area.bin", "fsync M/machine.json",
          "fdatasync M/area.bin", "unlock M"}},
        {"a link to a copy",
         [&] { link_to_copy("area.bin", copy); },
         {"write-out M/machine.json", "write-out M/.area.bin.*", "rename M/.area.bin.* M/area.bin",
          "fsync M/machine.json", "fsync M/area.bin", "fsync-dir M", "unlock M"}},
    };
    const MachineFiles files = profile_files("default");
    for (const Case& c : cases) {
        MachineDirectory::create(dir_, "default");
        c.change();
        auto m = MachineDirectory::open(dir_);
        EXPECT_EQ(
            durable_steps_of([&] {
                m->transact([&](const MachineFiles&) { return check_machine_files(files, dir_); });
            }),
            c.steps)
            << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("area.bin")))) << c.what;
        EXPECT_EQ(slurp("area.bin"), files.at("area.bin")) << c.what;
    }
    EXPECT_EQ(contents(copy), files.at("area.bin")) << "the link's target is left alone";
}

// A snapshot saved again keeps its files only when its folder, a folder and not a link, lists
// exactly these files and holds each, a regular file, with the same bytes; otherwise it is
// written anew, whole.
TEST_F(MachineDir, SnapshotSavedAgainKeepsItsFilesOnlyWhenTheyHoldTheSameBytes) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"as saved", [] {}, true},
        {"a byte of its area changed",
         [&] {
             std::string area = slurp("snapshots/s/area.bin");
             area[7] ^= 1;
             put("snapshots/s/area.bin", area);
         },
         false},
        {"its area a link to a copy",
         [&] { link_to_copy("snapshots/s/area.bin", root_ + "/area"); }, false},
        {"a blob more listed",
         [&] {
             auto manifest = nlohmann::json::parse(slurp("snapshots/s/manifest.json"));
             manifest["files"]["model.bin"] = 2;
             put("snapshots/s/manifest.json", manifest.dump(2));
             put("snapshots/s/model.bin", "ab");
         },
         false},
        {"the folder a link to a copy", [&] { link_to_copy("snapshots/s", root_ + "/folder"); },
         false},
    };
    auto save = [&] { save_s(*MachineDirectory::open(dir_)); };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        save();
        c.change();
        const ino_t before = inode("snapshots/s/machine.json");
        save();
        EXPECT_EQ(inode("snapshots/s/machine.json") == before, c.kept) << c.what;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(path("snapshots/s")))) << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("snapshots/s/area.bin"))))
            << c.what;
        MachineDirectory::open(dir_)->inspect([&](const MachineFiles& files) {
            EXPECT_EQ(snapshot_files(dir_, "s", files).files, files) << c.what;
        });
    }
}

// A save writes over the work folder an earlier one left, never through a link or a second
// name in it, and leaves one work folder, a real one.
TEST_F(MachineDir, SaveWritesOverALeftWorkFolderNeverThroughALink) {
    auto save = [&] { save_s(*MachineDirectory::open(dir_)); };
    save();
    const std::string left = path("snapshots/.~aaaaaa"), outside = root_ + "/outside";
    fs::create_directories(outside + "/dir");
    std::ofstream(outside + "/area") << std::string(256, 'o');
    std::ofstream(outside + "/machine.json") << std::string(512, 'o');
    std::ofstream(outside + "/dir/kept") << "o";
    fs::create_directories(left + "/manifest.json");
    fs::create_symlink(outside + "/area", left + "/area.bin");
    fs::create_hard_link(outside + "/machine.json", left + "/machine.json");
    std::ofstream(left + "/stray") << "x";
    fs::create_directory_symlink(outside + "/dir", path("snapshots/.~zzzzzz"));

    MachineDirectory::open(dir_)->write_area_byte(0, 'Q');
    save();
    EXPECT_EQ(contents(outside + "/area"), std::string(256, 'o'));
    EXPECT_EQ(contents(outside + "/machine.json"), std::string(512, 'o'));
    EXPECT_TRUE(fs::exists(outside + "/dir/kept"));
    MachineDirectory::open(dir_)->inspect([&](const MachineFiles& files) {
        EXPECT_EQ(snapshot_files(dir_, "s", files).files, files);
    });
    std::vector<fs::file_status> work;
    for (const auto& e : fs::directory_iterator(path("snapshots")))
        if (e.path().filename() != "s") work.push_back(fs::symlink_status(e.path()));
    ASSERT_EQ(work.size(), 1u);
    EXPECT_TRUE(fs::is_directory(work[0]));
}

// A save that writes over the folder the last one replaced and is killed before its rename
// leaves the snapshot as it was; after it, the new one. The next save finishes either way.
TEST_F(MachineDir, KilledSaveOverALeftWorkFolderLeavesTheOldSnapshotOrTheNew) {
    for (const auto& [step, renamed] : std::vector<std::pair<std::string, bool>>{
             {"write-out M/snapshots/.~*/manifest.json", false},
             {"rename M/snapshots/.~* M/snapshots/s", true}}) {
        fs::remove_all(dir_);
        for (const uint8_t byte : {'A', 'B'}) {
            MachineDirectory::open(dir_)->write_area_byte(0, byte);
            save_s(*MachineDirectory::open(dir_));  // the second leaves the first as work folder
        }
        MachineDirectory::open(dir_)->write_area_byte(0, 'C');
        killed_after(step, [&](MachineDirectory& m) { save_s(m); });
        EXPECT_EQ(slurp("snapshots/s/area.bin")[0], renamed ? 'C' : 'B') << step;
        auto m = MachineDirectory::open(dir_);
        m->inspect([&](const MachineFiles& files) {
            EXPECT_EQ(snapshot_files(dir_, "s", files).files.at("machine.json"),
                      files.at("machine.json"))
                << step;
        });
        save_s(*m);
        EXPECT_EQ(slurp("snapshots/s/area.bin")[0], 'C') << step;
    }
}

// A snapshot saved again over the same files gets only its new manifest, by its rename:
// killed before it, the snapshot keeps its old one, after it has the new, whole either way.
// The next save removes the work file a killed one left.
TEST_F(MachineDir, KilledSaveOfAnUnchangedSnapshotLeavesItsOldManifestOrTheNew) {
    auto save = [&](MachineDirectory& m) { save_s(m); };
    for (const auto& [step, renamed] : std::vector<std::pair<std::string, bool>>{
             {"write-out M/snapshots/.~manifest.*", false},
             {"rename M/snapshots/.~manifest.* M/snapshots/s/manifest.json", true}}) {
        save(*MachineDirectory::open(dir_));
        backdate_manifest("snapshots/s");
        const ino_t area = inode("snapshots/s/area.bin");
        killed_after(step, save);
        const auto manifest = nlohmann::json::parse(slurp("snapshots/s/manifest.json"));
        EXPECT_EQ(manifest["taken"] == "2000-01-01T00:00:00Z", !renamed) << step;
        EXPECT_EQ(inode("snapshots/s/area.bin"), area) << step;
        auto m = MachineDirectory::open(dir_);
        m->inspect([&](const MachineFiles& files) {
            EXPECT_EQ(snapshot_files(dir_, "s", files).files, files) << step;
        });
        save(*m);
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(path("snapshots")))
            left.insert(e.path().filename());
        EXPECT_EQ(left, std::set<std::string>{"s"}) << step;
    }
}

// A writer killed between writing its temporary file and renaming it leaves the file behind;
// a dot file of the user's that merely looks like one stays.
TEST_F(MachineDir, OpenRemovesAWritersLeftoverTemporaryFiles) {
    MachineDirectory::open(dir_);
    for (const char* left : {".machine.json.Ab12Cd", ".model.bin.x9Y8z7", ".area.bin.000000"})
        put(left, "left over");
    const std::set<std::string> users = {".profile",          ".keep.bin.old",  ".machine.json.swp",
                                         ".area.bin.1234567", ".json.abcdef",   ".bin.x-y_z1",
                                         ".notes.txt.Ab12Cd", ".area.bin.Ab12C"};
    for (const std::string& name : users) put(name, "not a temporary file");
    MachineDirectory::open(dir_);
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_)) files.insert(e.path().filename());
    std::set<std::string> expected = users;
    expected.insert({"area.bin", "lock", "machine.json"});
    EXPECT_EQ(files, expected);
}

TEST_F(MachineDir, SetAllChangesNothingWhenOnePairIsBad) {
    auto m = MachineDirectory::open(dir_);
    std::string before = slurp("machine.json");
    EXPECT_THROW(m->set_all({{"ec.latency", "7"}, {"ec.fault", "sometimes"}}), BadInput);
    EXPECT_THROW(m->set_all({{"ec.latency", "7"}, {"no.such", "1"}}), BadInput);
    EXPECT_EQ(slurp("machine.json"), before);
    m->set_all({{"ec.latency", "7"}, {"smbios.board", "TS20 Board"}});
    EXPECT_EQ(m->get("ec.latency"), "7");
    EXPECT_EQ(m->get("smbios.board"), "TS20 Board");
}

TEST_F(MachineDir, CreateStartsOverFromTheProfile) {
    auto m = MachineDirectory::open(dir_);
    m->write_area_byte(0, 0xEE);
    m->set("ec.fault", "no-answer");
    const uint8_t blob[] = {9};
    m->set_blob("model", blob);

    EXPECT_THROW(MachineDirectory::create(dir_, "nope"), BadInput);
    EXPECT_EQ(m->area_byte(0), 0xEE);  // an unknown profile changed nothing

    auto fresh = MachineDirectory::create(dir_, "dovel-g1");
    EXPECT_EQ(fresh->profile(), "dovel-g1");
    EXPECT_EQ(fresh->area(), profile_image("dovel-g1").area);
    EXPECT_EQ(fresh->get("ec.fault"), "none");
    EXPECT_EQ(fresh->get("rom.signature"), "MV1");
    EXPECT_TRUE(fresh->blob("model").empty());
    EXPECT_FALSE(fs::exists(path("model.bin")));
}

TEST_F(MachineDir, MissingAreaIsMadeFromTheMachinesOwnProfile) {
    MachineDirectory::create(dir_, "kordu-tv")->set("ec.latency", "9");
    fs::remove(path("area.bin"));
    auto m = MachineDirectory::open(dir_, "unsupported");
    EXPECT_EQ(m->area(), profile_image("kordu-tv").area);
    EXPECT_EQ(m->profile(), "kordu-tv");
    EXPECT_EQ(m->get("ec.latency"), "9");
}

TEST_F(MachineDir, UnknownProfileMakesNothing) {
    try {
        MachineDirectory::open(dir_, "laptop");
        FAIL();
    } catch (const BadInput& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("\"laptop\""), std::string::npos) << msg;
        for (const ProfileInfo& p : profiles()) EXPECT_NE(msg.find(p.name), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(path("machine.json")));
    EXPECT_FALSE(fs::exists(path("area.bin")));
}

struct BadFile {
    std::string file;
    std::string contents;
    std::vector<std::string> named;  // all in the one-line message
    friend std::ostream& operator<<(std::ostream& o, const BadFile& c) {
        return o << c.file << ": " << c.contents.substr(0, 60);
    }
};

class MachineDirBadFiles : public MachineDir, public testing::WithParamInterface<BadFile> {};

TEST_P(MachineDirBadFiles, AreReportedOnOpenAndOnAccess) {
    MachineDirectory::open(dir_);
    auto m = MachineDirectory::open(dir_);
    put(GetParam().file, GetParam().contents);
    auto check = [&](auto&& action) {
        try {
            action();
            ADD_FAILURE() << "accepted " << GetParam().contents;
        } catch (const BadInput& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
            EXPECT_NE(msg.find(path(GetParam().file)), std::string::npos) << msg;
            for (const std::string& n : GetParam().named)
                EXPECT_NE(msg.find(n), std::string::npos) << msg << " lacks " << n;
        }
    };
    check([&] { MachineDirectory::open(dir_); });
    if (GetParam().file == "area.bin")
        check([&] { (void)m->area(); });
    else
        check([&] { (void)m->get("ec.fault"); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineDirBadFiles,
    testing::Values(
        BadFile{"area.bin", std::string(255, 'x'), {"255 bytes", "256"}},
        BadFile{"area.bin", std::string(257, 'x'), {"257 bytes"}},
        BadFile{"area.bin", "", {"0 bytes"}},
        BadFile{"machine.json", "{\"format\": 1,", {"does not parse"}},
        BadFile{"machine.json", "[1]", {"object"}},
        BadFile{"machine.json", "{\"profile\": \"default\"}", {"\"format\"", "missing"}},
        BadFile{"machine.json", "{\"format\": \"1\"}", {"\"format\"", "number"}},
        BadFile{"machine.json", "{\"format\": 2}", {"format 2"}},
        BadFile{"machine.json", "{\"format\": 1, \"profile\": 3}", {"\"profile\"", "string"}},
        BadFile{"machine.json", "{\"format\": 1, \"properties\": []}", {"\"properties\""}},
        BadFile{"machine.json",
                "{\"format\": 1, \"properties\": {\"smbios.present\": true}}",
                {"properties.smbios.present", "string"}},
        BadFile{"machine.json",
                "{\"format\": 1, \"properties\": {\"ec.latnecy\": \"3\"}}",
                {"properties.ec.latnecy", "unknown property", "ec.latency"}},
        BadFile{"machine.json",
                "{\"format\": 1, \"properties\": {\"ec.latency\": \"100000000\"}}",
                {"properties.ec.latency", "\"100000000\""}},
        BadFile{"machine.json", "{\"format\": 1, \"colour\": \"blue\"}", {"\"colour\""}},
        BadFile{"machine.json", "{\"format\": 1} x", {"does not parse", "end of input"}},
        BadFile{"machine.json", "{\"format\": 1e999}", {"does not parse", "number overflow"}},
        BadFile{"machine.json", "{\"format\": 10}", {"format 10"}},
        BadFile{"machine.json", "{\"format\": 1e0}", {"\"format\"", "must be a number"}},
        BadFile{"machine.json",
                "{\"format\": 1, \"profile\": \"a\tb\"}",
                {"does not parse", "control character"}},
        BadFile{"machine.json", "{\"format\": 1, \"blobs\": [\"a b\"]}", {"\"blobs\""}}),
    [](const auto& info) {
        return rig::case_name(info.param.file + " " + rig::words(info.param.named));
    });

TEST_F(MachineDir, WritesOutsideTheAreaAndBadBlobNamesAreRefused) {
    auto m = MachineDirectory::open(dir_);
    const uint8_t two[] = {1, 2};
    EXPECT_THROW(m->write_area(0xFF, two), std::out_of_range);
    m->write_area(0xFE, two);
    EXPECT_EQ(m->area_byte(0xFF), 2);
    for (const char* name : {"", "area", "../x", "a.b", "a b"}) {
        EXPECT_THROW(m->set_blob(name, two), BadInput) << name;
        EXPECT_THROW((void)m->blob(name), BadInput) << name;
    }
    auto mem = Machine::in_memory();
    EXPECT_THROW(mem->write_area(0xFF, two), std::out_of_range);
    EXPECT_THROW(mem->set_blob("area", two), BadInput);
}

TEST_F(MachineDir, PathThatIsAFileIsBadInput) {
    std::ofstream(dir_) << "x";
    EXPECT_THROW(MachineDirectory::open(dir_), BadInput);
}

// Sets or clears environment variables for one test and puts them back after.
class Env {
  public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() {
        for (auto& [n, v] : saved_) v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DefaultMachineDir, FollowsVnotebookThenXdgStateThenHome) {
    const struct {
        const char *vnotebook, *xdg, *home, *expected;
    } cases[] = {
        {"/m/x", "/state", "/home/u", "/m/x"},
        {"", "/state", "/home/u", "/state/vnotebook/default"},
        {nullptr, "/state", "/home/u", "/state/vnotebook/default"},
        {nullptr, "", "/home/u", "/home/u/.local/state/vnotebook/default"},
        {nullptr, "relative", "/home/u", "/home/u/.local/state/vnotebook/default"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/state/vnotebook/default"},
    };
    for (const auto& c : cases) {
        Env env;
        env.set("VNOTEBOOK", c.vnotebook);
        env.set("XDG_STATE_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(default_machine_dir(), c.expected);
    }
    Env env;
    env.set("VNOTEBOOK", nullptr);
    env.set("XDG_STATE_HOME", nullptr);
    env.set("HOME", nullptr);
    EXPECT_THROW(default_machine_dir(), BadInput);
}

// machine.json as the store writes it and the same document spelled with escapes read alike.
struct SettingsText {
    std::string name;
    std::string plain, escaped;
    std::string profile;
    std::map<std::string, std::string> changed;
    std::set<std::string> blobs;
};

class MachineSettingsText : public testing::TestWithParam<SettingsText> {};

TEST_P(MachineSettingsText, ReadsTheSameWhateverTheSpelling) {
    for (const std::string& text : {GetParam().plain, GetParam().escaped}) {
        const MachineSettings s = parse_machine_settings(text, "machine.json");
        EXPECT_EQ(s.profile, GetParam().profile) << text;
        EXPECT_EQ(s.values.changed(), GetParam().changed) << text;
        EXPECT_EQ(s.blobs, GetParam().blobs) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineSettingsText,
    testing::Values(
        SettingsText{"as_written",
                     "{\n  \"format\": 1,\n  \"profile\": \"ts20\",\n  \"properties\": {\n    "
                     "\"ec.latency\": \"7\",\n    \"smbios.board\": \"TS20 Board\"\n  },\n  "
                     "\"blobs\": [\"model_data\", \"spare-1\"]\n}\n",
                     "{\"blobs\":[\"model\\u005Fdata\",\"spare-1\"],\"format\":1,\"profile\":"
                     "\"ts\\u0032\\u0030\",\"properties\":{\"ec.latency\":\"7\",\"smbios."
                     "board\":\"TS20\\u0020Board\"}}",
                     "ts20",
                     {{"ec.latency", "7"}, {"smbios.board", "TS20 Board"}},
                     {"model_data", "spare-1"}},
        // Of two spellings of one key the one later in key order stands ("0a" after "0A").
        SettingsText{"one_key_spelled_twice",
                     "{\"format\": 1, \"properties\": {\"pci.00:0a.0\": \"8086:1111\", "
                     "\"pci.00:0A.0\": \"8086:2222\"}}",
                     "{\"format\": 1, \"properties\": {\"pci.00:0a.0\": \"8086:1111\", "
                     "\"pci.00:0\\u0041.0\": \"8086:2222\"}}",
                     "",
                     {{"pci.00:0A.0", "8086:1111"}},
                     {}},
        // A member given twice: the last one stands.
        SettingsText{"member_given_twice",
                     "{\"format\": 1, \"profile\": \"a\", \"profile\": \"b\", \"properties\": "
                     "{\"ec.latency\": \"3\", \"ec.latency\": \"2\"}}",
                     "{\"format\": 1, \"profile\": \"a\", \"profile\": \"\\u0062\", "
                     "\"properties\": {\"ec.latency\": \"3\", \"ec.latency\": \"\\u0032\"}}",
                     "b",
                     {},
                     {}},
        SettingsText{"blanks_and_empty_members",
                     " \r\n\t{ \"properties\" : { } ,\"blobs\":[ ],\"format\"\t:\t1 }\r\n",
                     "{\"properties\":{},\"blobs\":[],\"\\u0066ormat\":1}",
                     "",
                     {},
                     {}}),
    [](const auto& info) { return info.param.name; });

TEST(MemoryMachine, SetAllChangesNothingWhenOnePairIsBad) {
    auto m = Machine::in_memory();
    EXPECT_THROW(m->set_all({{"ec.latency", "7"}, {"ec.fault", "sometimes"}}), BadInput);
    EXPECT_EQ(m->get("ec.latency"), "2");
    m->set_all({{"ec.latency", "7"}, {"smbios.board", "TS20 Board"}});
    EXPECT_EQ(m->get("ec.latency"), "7");
    EXPECT_EQ(m->get("smbios.board"), "TS20 Board");
}

}  // namespace
}  // namespace vnotebook
