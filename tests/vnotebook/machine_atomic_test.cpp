// The machine directory under processes that die or race: a write acknowledged is a write
// kept, area.bin is never torn, and two writers lose nothing of each other's.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "vnotebook/machine_store.h"

namespace vnotebook {
namespace {

namespace fs = std::filesystem;

class MachineProcesses : public testing::Test {
  protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "vnb-atomic-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir_ = t;
        MachineDirectory::open(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs body in a child process that opens its own machine; returns the child's pid.
    template <typename Body>
    pid_t spawn(Body body) {
        pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                auto m = MachineDirectory::open(dir_);
                body(*m);
            } catch (...) {
                status = 3;
            }
            _exit(status);
        }
        return pid;
    }

    static int wait_for(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    std::string dir_;
};

struct Ack {
    int round;
    int offset;
};

TEST_F(MachineProcesses, KilledWriterKeepsEveryAcknowledgedWrite) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t writer = spawn([&](Machine& m) {
        close(acks[0]);
        for (int round = 1;; ++round)
            for (int off = 0; off < 256; ++off) {
                m.write_area_byte(static_cast<uint8_t>(off), static_cast<uint8_t>(round));
                Ack a{round, off};
                if (write(acks[1], &a, sizeof a) != sizeof a) _exit(4);
            }
    });
    close(acks[1]);

    // Watch area.bin while the writer runs: always whole.
    auto reader = MachineDirectory::open(dir_);
    Ack last{0, -1};
    for (int seen = 0; seen < 300; ++seen) {
        ASSERT_EQ(read(acks[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        ASSERT_EQ(fs::file_size(dir_ + "/area.bin"), 256u);
        ASSERT_NO_THROW((void)reader->area());
    }
    kill(writer, SIGKILL);
    int status = wait_for(writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    while (read(acks[0], &last, sizeof last) == sizeof last) {
    }
    close(acks[0]);

    // Every byte up to the last acknowledged one holds its round; the one after it may hold
    // the unacknowledged next write or the round before; the rest the round before.
    Area a = reader->area();
    for (int off = 0; off < 256; ++off) {
        uint8_t now = static_cast<uint8_t>(last.round), before = static_cast<uint8_t>(now - 1);
        if (off <= last.offset) {
            EXPECT_EQ(a[off], now) << off;
        } else if (off == last.offset + 1) {
            EXPECT_TRUE(a[off] == now || a[off] == before) << off;
        } else if (last.round > 1) {
            EXPECT_EQ(a[off], before) << off;
        }
    }
    // A killed writer may leave its temporary file behind, never a short area.bin; the next
    // open clears the leftovers.
    EXPECT_EQ(fs::file_size(dir_ + "/area.bin"), 256u);
    MachineDirectory::open(dir_);
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_)) files.insert(e.path().filename());
    EXPECT_EQ(files, (std::set<std::string>{"area.bin", "lock", "machine.json"}));
}

TEST_F(MachineProcesses, TwoWritersLoseNothingOfEachOther) {
    // Each owns every second byte and its own property family member; both read-modify-write
    // the same two files at the same time.
    auto writer = [](int parity) {
        return [parity](Machine& m) {
            for (int off = parity; off < 256; off += 2) {
                m.write_area_byte(static_cast<uint8_t>(off), static_cast<uint8_t>(0xA0 + parity));
                if (off % 8 < 2)
                    m.set("fail.E8" + std::to_string(parity) + std::to_string(off), "86");
            }
        };
    };
    pid_t even = spawn(writer(0));
    pid_t odd = spawn(writer(1));
    EXPECT_EQ(wait_for(even), 0);
    EXPECT_EQ(wait_for(odd), 0);

    auto m = MachineDirectory::open(dir_);
    Area a = m->area();
    for (int off = 0; off < 256; ++off) EXPECT_EQ(a[off], 0xA0 + off % 2) << off;
    for (int off = 0; off < 256; ++off) {
        if (off % 8 < 2) {
            EXPECT_EQ(m->get("fail.E8" + std::to_string(off % 2) + std::to_string(off)), "86")
                << off;
        }
    }
}

}  // namespace
}  // namespace vnotebook
