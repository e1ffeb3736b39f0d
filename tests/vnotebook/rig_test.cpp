/*
 * Checks the test rig itself by running small programs on it and comparing what it captured with
 * what they did. A rig is given keys and input first, then run returns the exit status, streams
 * and console text, while the screen, transcript and trace are asked of the rig afterwards.
 * Machine settings and the area last from one run to the next, but keys and trace belong to a
 * single run.
 */
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A small program that uses every channel the rig captures.
int chatty(pc::Pc& pc, int argc, char** argv) {
    pc.clrscr();
    pc.gotoxy(3, 2);
    pc.print("Hello");
    pc.host().out() << "args " << argc << ' ' << argv[argc - 1] << '\n';
    std::string line;
    pc::read_line(pc.host().in(), line);
    pc.host().err() << "read " << line << '\n';
    std::ofstream("made.txt") << "x";
    pc.printf("%04X", pc.read_key());
    return 7;
}

// Asks for readiness before reading, so the output shows whether a key was already waiting. With
// no keys left the run ends inside the first read_key, and only the readiness digit has been
// printed.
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
    // gotoxy counts from 1 and the rig from 0, so column 3, row 2 is row 1 here with two leading
    // blanks. Five letters then leave the cursor at 1,7, and the four digits of the key code move
    // it to 1,11.
    EXPECT_EQ(r.row(1), "  Hello1E61");
    EXPECT_EQ(r.text(1, 2, 5), "Hello");
    EXPECT_EQ(r.text(1, 11, 3), "   ");
    EXPECT_EQ(r.row(0), "");
    // Each frame has 25 rows: an empty one, the text, and 23 more blank ones.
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
        // The path is copied into a string outside the inner scope, since it is still needed after
        // the rig has been destroyed.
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
    // The plus sign marks Esc as typed ahead, so key_ready gives 1 before anything has been read.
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
        // The status byte becomes the exit status, so 0 from the run means that the write of 42h
        // to offset 10h was accepted.
        return int(pc.inb(0x62));
    };
    EXPECT_EQ(r.run(write_byte, "w").status, 0);
    EXPECT_EQ(r.machine().area_byte(0x10), 0x42);
    EXPECT_EQ(r.trace(),
              "0 out 0066 4d\n1 out 0062 10\n2 out 0062 42\n3 in 0066 03\n4 in 0062 00\n");
    r.run(write_byte, "w");
    // The second trace starts at time 0 again rather than going on from 5.
    EXPECT_EQ(r.trace().substr(0, 2), "0 ");
}

// Frames are read from the transcript by number, header apart from the 25 rows, so a test
// can neither take a header for a row nor count rows from the wrong end.
TEST(Rig, FramesAreReadByNumberWithTheHeaderApartFromTheRows) {
    rig::Rig r;
    r.keys("a");
    r.input("\n");
    r.run(chatty, "chatty");
    ASSERT_EQ(r.frame_count(), 2);
    const rig::Frame wait = r.frame(0), exit = r.frame(1);
    EXPECT_EQ(wait.header, "--- screen 1 wait cursor 1,7 underline");
    EXPECT_EQ(exit.header, "--- screen 2 exit cursor 1,11 underline");
    ASSERT_EQ(wait.rows.size(), 25u);
    EXPECT_EQ(wait.rows[0], "");
    EXPECT_EQ(wait.rows[1], "  Hello");
    EXPECT_EQ(exit.rows[1], "  Hello1E61");
    EXPECT_EQ(exit.rows[24], "");
    EXPECT_TRUE(exit.shows("1E61"));
    EXPECT_FALSE(wait.shows("1E61"));

    EXPECT_EQ(r.find_frame("Hello"), 0);
    // The second argument is the frame at which the search starts, and that frame is included. No
    // match gives -1.
    EXPECT_EQ(r.find_frame("Hello", 1), 1);
    EXPECT_EQ(r.find_frame("Hello", 2), -1);
    EXPECT_EQ(r.find_frame("absent"), -1);

    // A number past the last frame gives an empty header and 25 empty rows, so a test can index
    // the rows without a bounds check.
    const rig::Frame past = r.frame(2);
    EXPECT_EQ(past.header, "");
    EXPECT_EQ(past.rows, std::vector<std::string>(25));
}

// A run of identical events is one trace line ending in (xN); it counts N times.
TEST(Rig, EventsCountACollapsedRunAsManyTimesAsItHappened) {
    rig::Rig r;
    auto delays = [](pc::Pc& pc, int, char**) {
        for (int i = 0; i < 5; ++i) pc.outb(0xED, 0);
        pc.inb(0x66);
        pc.outb(0xED, 1);
        return 0;
    };
    r.run(delays, "d");
    // A collapsed line carries the time of its first event. Five writes take times 0 to 4, so the
    // read that follows is at 5.
    EXPECT_EQ(r.trace(), "0 out 00ed 00 (x5)\n5 in 0066 00\n6 out 00ed 01\n");
    EXPECT_EQ(r.events("out 00ed").size(), 6u);
    EXPECT_EQ(r.events("out 00ed 00"), std::vector<std::string>(5, "0 out 00ed 00 (x5)"));
    EXPECT_EQ(r.events("in 0066"), std::vector<std::string>{"5 in 0066 00"});
    EXPECT_TRUE(r.events("int 15").empty());
}

TEST(Rig, PokedBytesAreInTheAreaAndReadBackAsText) {
    rig::Rig r;
    // The length is given because the text holds a zero byte, at which a string made from the
    // literal alone would end after "A". The four bytes fill FCh to FFh, the end of the area.
    r.poke(0xFC, std::string("A\0BC", 4));
    EXPECT_EQ(r.machine().area_byte(0xFD), 0x00);
    EXPECT_EQ(r.area_text(0xFC, 4), std::string("A\0BC", 4));
}

}  // namespace
