#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A small program that uses every channel the rig captures.
int chatty(pc::Pc& pc, int argc, char** argv) {
    pc.clrscr();
    pc.gotoxy(3, 2);
    pc.print("Hello");
    pc.host().out() << "args " << argc << ' ' << argv[argc - 1] << '\n';
    std::string line;
    std::getline(pc.host().in(), line);
    pc.host().err() << "read " << line << '\n';
    std::ofstream("made.txt") << "x";
    pc.printf("%04X", pc.read_key());
    return 7;
}

int key_twice(pc::Pc& pc, int, char**) {
    pc.printf("%d ", pc.key_ready());
    pc.printf("%04X ", pc.read_key());
    pc.printf("%04X", pc.read_key());
    return 0;
}

std::string blank_rows(int n) {
    return std::string(n, '\n');
}

TEST(Rig, RunCapturesStatusStreamsScreenAndFrames) {
    rig::Rig r;
    r.keys("a");
    r.input("typed\n");
    const rig::RunResult res = r.run(chatty, "chatty", {"/X", "last"});
    EXPECT_EQ(res.status, 7);
    EXPECT_EQ(res.out, "args 3 last\n");
    EXPECT_EQ(res.err, "read typed\n");
    EXPECT_EQ(res.console, "Hello1E61");
    EXPECT_EQ(r.row(1), "  Hello1E61");
    EXPECT_EQ(r.text(1, 2, 5), "Hello");
    EXPECT_EQ(r.text(1, 11, 3), "   ");
    EXPECT_EQ(r.row(0), "");
    EXPECT_EQ(r.transcript(),
              "--- screen 1 wait cursor 1,7 underline\n\n  Hello\n" + blank_rows(23) +
                  "--- screen 2 exit cursor 1,11 underline\n\n  Hello1E61\n" + blank_rows(23));
    EXPECT_THROW(r.text(25, 0, 1), std::out_of_range);
}

TEST(Rig, RunsInItsOwnDirectoryAndComesBack) {
    const auto before = std::filesystem::current_path();
    std::string dir;
    {
        rig::Rig r;
        dir = r.dir();
        r.keys("a");
        r.run(chatty, "chatty");
        EXPECT_EQ(std::filesystem::current_path(), before);
        EXPECT_TRUE(std::filesystem::exists(dir + "/made.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir));  // removed with the rig
}

TEST(Rig, KeysServeOneRunTypeAheadIsWaitingAndExhaustionEndsWith125) {
    rig::Rig r;
    r.keys("+Esc Down");
    EXPECT_EQ(r.run(key_twice, "k").console, "1 011B 50E0");
    const rig::RunResult again = r.run(key_twice, "k");
    EXPECT_EQ(again.status, 125);
    EXPECT_EQ(again.err, "vnotebook: no more keys\n");
    EXPECT_EQ(again.console, "0 ");
    EXPECT_THROW(r.keys("Esc Bogus"), vnotebook::BadInput);
}

TEST(Rig, MachineChangesPersistAcrossRunsAndTraceIsPerRun) {
    rig::Rig r("layout-nv");
    r.set("ec.latency", "0");
    auto write_byte = [](pc::Pc& pc, int, char**) {
        pc.outb(0x66, 0x4D);
        pc.outb(0x62, 0x10);
        pc.outb(0x62, 0x42);
        pc.inb(0x66);  // the status reaches the data port at the first poll
        return int(pc.inb(0x62));
    };
    EXPECT_EQ(r.run(write_byte, "w").status, 0);
    EXPECT_EQ(r.machine().area_byte(0x10), 0x42);
    EXPECT_EQ(r.trace(),
              "0 out 0066 4d\n1 out 0062 10\n2 out 0062 42\n3 in 0066 03\n4 in 0062 00\n");
    r.run(write_byte, "w");
    EXPECT_EQ(r.trace().substr(0, 2), "0 ");
}

}  // namespace
