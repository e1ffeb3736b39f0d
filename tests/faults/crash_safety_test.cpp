// Tools killed with SIGKILL at random moments of a store: the machine directory must hold,
// for every byte of area.bin, either the value before the run or the value the run writes
// (never a torn or short file); where the tool stores the whole area in one request, the whole
// area old or new; and a machine.json that still loads (it is replaced whole).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch.h"
#include "vnotebook/machine_store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Station {
  public:
    Station() { fs::create_directory(work()); }
    std::string machine_dir() const { return (scratch_.path() / "machine").string(); }
    std::string work() const { return (scratch_.path() / "work").string(); }

    batch::Command launch(const char* binary, std::vector<std::string> args,
                          const std::string& keys = "") const {
        return {binary,
                std::move(args),
                {{"VNOTEBOOK", machine_dir()}, {"VNOTEBOOK_KEYS", keys}},
                work()};
    }

  private:
    batch::ScratchDir scratch_{"crash"};
};

// area.bin as it is on disk, whatever its length.
std::string area_file(const Station& s) {
    std::ifstream in(s.machine_dir() + "/area.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

vnotebook::Area as_area(const std::string& bytes) {
    vnotebook::Area a{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), a.size()), a.begin());
    return a;
}

struct Scenario {
    const char* name;
    const char* binary;
    std::vector<std::string> args;
    const char* keys;
    bool whole_area;  // stored in one request: all old or all new, no mix of the two
    // Puts the machine and the work directory into the state before the store.
    std::function<void(const Station&)> prepare;
};

void fresh_machine(const Station& s) {
    vnotebook::MachineDirectory::create(s.machine_dir(), "default");
}

const char* kSheet =
    "StartAddress    [00H]\r\nEndAddress      [FFH]\r\nContentType     [CHAR]\r\n"
    "Content         [LOADED-BY-THE-CRASH-TEST]\r\n";

const Scenario kScenarios[] = {
    {"tesskar_WZ", TESSKAR_BINARY, {"/WZ"}, "", false, fresh_machine},
    {"tesskar_load",
     TESSKAR_BINARY,
     {"/load"},
     "Enter",
     false,
     [](const Station& s) {
         fresh_machine(s);
         std::ofstream(s.work() + "/eeprom.txt", std::ios::binary) << kSheet;
     }},
    {"dovel_store", DOVEL_BINARY, {"--wserialnum", "KILLED-01"}, "", true, fresh_machine},
    {"kordu_restore",
     KORDU_BINARY,
     {},
     "Enter Enter r \"B.BIN\" Enter x Esc q",
     true,
     [](const Station& s) {
         // The backup holds a pattern; the machine then goes back to its profile's area.
         fresh_machine(s);
         auto m = vnotebook::MachineDirectory::open(s.machine_dir());
         vnotebook::Area pattern;
         for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(~i);
         m->write_area(0, pattern);
         batch::Child backup(s.launch(KORDU_BINARY, {}, "Enter Enter b \"B.BIN\" Enter x Esc q"));
         if (backup.wait(60s) != 0) throw std::runtime_error("kordu backup failed");
         fresh_machine(s);
     }},
};

void PrintTo(const Scenario& sc, std::ostream* os) {
    *os << sc.name;
}

class KilledTool : public ::testing::TestWithParam<Scenario> {};

TEST_P(KilledTool, LeavesEveryByteOldOrNew) {
    const Scenario& sc = GetParam();
    Station s;

    // A run to the end: what the store holds before and after, and how long it takes.
    sc.prepare(s);
    const vnotebook::Area old_area = as_area(area_file(s));
    const auto start = std::chrono::steady_clock::now();
    batch::Child whole(s.launch(sc.binary, sc.args, sc.keys));
    ASSERT_TRUE(whole.wait(60s).has_value());
    const auto duration = std::chrono::steady_clock::now() - start;
    const vnotebook::Area new_area = as_area(area_file(s));
    ASSERT_NE(old_area, new_area) << "the run stores nothing";

    std::mt19937 random(20240917);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    std::uniform_int_distribution<long> moment(0, span + span / 10);
    for (int kill = 0; kill < 6; ++kill) {
        sc.prepare(s);
        const long at = moment(random);
        {
            batch::Child p(s.launch(sc.binary, sc.args, sc.keys));
            std::this_thread::sleep_for(std::chrono::microseconds(at));
            p.kill();
            p.wait(10s);
        }
        const std::string bytes = area_file(s);
        ASSERT_EQ(bytes.size(), 256u) << "killed after " << at << " us";
        const vnotebook::Area killed = as_area(bytes);
        if (sc.whole_area) {
            EXPECT_TRUE(killed == old_area || killed == new_area) << "killed after " << at << " us";
        }
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<uint8_t>(bytes[i]);
            EXPECT_TRUE(b == old_area[i] || b == new_area[i])
                << "byte " << i << " killed after " << at << " us";
        }
        // machine.json loads, and a reopened machine reads the same area.
        auto m = vnotebook::MachineDirectory::open(s.machine_dir());
        EXPECT_NO_THROW(m->properties()) << "killed after " << at << " us";
        EXPECT_EQ(m->area(), killed);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledTool, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// A store acknowledged is kept though the run is killed before its next store and before the
// run would have flushed anything: each byte reaches area.bin when it is written.
TEST(KilledTool, KeepsTheBytesItWasToldWereStored) {
    Station s;
    for (int kill = 0; kill < 4; ++kill) {
        fresh_machine(s);
        const vnotebook::Area old_area = as_area(area_file(s));
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        std::string said;
        {
            batch::Child p(s.launch(PROBE_BINARY, {"fill", "0", "FF", "5A"}), {-1, out[1], -1});
            close(out[1]);
            const std::string first = "ok " + std::to_string(kill) + "\n";
            char c;
            while (said.find(first) == std::string::npos && read(out[0], &c, 1) == 1) said += c;
            p.kill();
            p.wait(10s);
        }
        close(out[0]);
        const std::string bytes = area_file(s);
        ASSERT_EQ(bytes.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const auto b = static_cast<uint8_t>(bytes[i]);
            if (i <= kill)
                EXPECT_EQ(b, 0x5A) << "byte " << i << " was acknowledged";
            else
                EXPECT_TRUE(b == 0x5A || b == old_area[i]) << "byte " << i;
        }
    }
}

// kaldor keeps its values in machine.json: a killed write leaves the old or the new value.
TEST(KilledTool, KaldorWriteLeavesTheOldOrTheNewValue) {
    Station s;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> moment(0, 150000);
    for (int kill = 0; kill < 8; ++kill) {
        fresh_machine(s);
        const std::string old_serial =
            vnotebook::MachineDirectory::open(s.machine_dir())->get("asset.serial");
        {
            batch::Child p(s.launch(KALDOR_BINARY, {"write", "serial", "SN-KILLED"}));
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            p.kill();
            p.wait(10s);
        }
        auto m = vnotebook::MachineDirectory::open(s.machine_dir());
        std::string serial;
        ASSERT_NO_THROW(serial = m->get("asset.serial"));
        EXPECT_TRUE(serial == old_serial || serial == "SN-KILLED") << serial;
    }
}

}  // namespace
