// The settings backup file: its 272-byte layout, the restore tests in their order, the
// foreign-unit question, and the prompts of menu page 3.
#include "kordu/settings_backup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kordu/kordu.h"
#include "kordu/session.h"
#include "tests/kordu/kordu_rig.h"

namespace {

using kordu_test::count;
using kordu_test::stores;
using rig::body;
using rig::body_entry;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kDefaultId = 0x30B4;  // the default machine's subsystem ID

// Returns the byte that brings the sum of the range to zero modulo 256. A range that sums to 91h
// gives 6Fh, as 91h + 6Fh = 100h.
uint8_t negate_sum(const Bytes& b, size_t from, size_t n) {
    unsigned sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += b[i];
    return static_cast<uint8_t>(-sum);
}

// A backup file as the design lays it out, for `data` and the subsystem ID `id`.
Bytes backup_file(const Bytes& data, uint16_t id, int size_field) {
    // Both 16-bit fields are stored low byte first: ID 30B4h becomes B4 30 and size 256 becomes 00
    // 01. The size is passed as an int so that a test can also hand in a negative one.
    Bytes f = {0x55,
               0xAA,
               0xAA,
               0x55,
               static_cast<uint8_t>(id),
               static_cast<uint8_t>(id >> 8),
               static_cast<uint8_t>(size_field),
               static_cast<uint8_t>(size_field >> 8)};
    // Fills the header up to 16 bytes with zeros, which also sets the reserve bytes and clears
    // both checksum places before the sums are taken.
    f.resize(16, 0);
    f.insert(f.end(), data.begin(), data.end());
    // The data checksum must be set before the header checksum, because the latter covers bytes 0
    // to 14 and so includes this one.
    f[14] = negate_sum(f, 16, data.size());
    f[15] = negate_sum(f, 0, 15);
    return f;
}

// Steps by 3, which shares no factor with 256, so 256 bytes hold every value exactly once. Their
// sum is then 80h modulo 256 whatever the start value.
Bytes pattern(size_t n, uint8_t start = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + 3 * i);
    return b;
}

void write(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A file that can't be opened comes back as an empty vector, so a missing file shows up as a
// failed comparison.
Bytes read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

class Backup : public testing::Test {
  protected:
    std::string path(const char* name) const { return r.dir() + "/" + name; }
    // The two Enter keys lead to menu page 3 and the q at the end leaves the program. The keys in
    // between must therefore finish on page 3, with the path dialog closed by Esc.
    rig::RunResult menu(const std::string& keys) {
        r.keys("Enter Enter " + keys + " q");
        return r.run(kordu::main, "kordu");
    }
    rig::Rig r;
};

// An area whose bytes sum to 91h: neither 00h nor 80h, where 0 minus the sum is the sum itself.
Bytes area_summing_to_91h() {
    Bytes area = pattern(256, 7);  // sums to 80h
    // Raises the first byte from 07h to 18h, which moves the sum from 80h to 91h.
    area[0] += 0x11;
    return area;
}

TEST_F(Backup, FileIsTheHeaderAndTheArea) {
    Bytes area = area_summing_to_91h();
    r.machine().write_area(0, area);
    auto res = menu("b \"SET.BIN\" Enter x Esc");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(read(path("SET.BIN")), backup_file(area, kDefaultId, 256));
    Bytes f = read(path("SET.BIN"));
    ASSERT_EQ(f.size(), 272u);
    // Written out so that the header is not judged by backup_file alone. Byte 14 is 100h - 91h =
    // 6Fh. Bytes 0 to 14 add up to 352h, so byte 15 is 100h - 52h = AEh.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 16),
              (Bytes{0x55, 0xAA, 0xAA, 0x55, 0xB4, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x6F, 0xAE}));
    // Header checksum covers the data checksum.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += f[i];
    EXPECT_EQ(sum % 256, 0u);
    auto done = r.frame(r.find_frame("Write to file Successfully !")).rows;
    EXPECT_EQ(done[0], "Backup Settings to file:");
    EXPECT_EQ(done[2], "Please enter your file path (Max length=40)");
    EXPECT_EQ(done[3], "[SET.BIN                                 ]");
    EXPECT_EQ(done[4], "Write to file Successfully !");
    EXPECT_EQ(stores(r), 0);
    // ESC in the path dialog leaves the prompt for page 3.
    EXPECT_NE(res.console.find("Get Path Failed!\n"), std::string::npos);
}

TEST_F(Backup, PathDialogStartsEmptyThenKeepsTheLastPath) {
    // Sets the keys itself instead of using menu(), because option 1 has to be used on the first
    // page before moving on to page 3.
    r.keys("1 \"ABCDEFGHIJ\" Enter x Enter Enter b \"A.BIN\" Enter x Esc q");
    EXPECT_EQ(r.run(kordu::main, "kordu").status, 0);
    // The serial number's bytes are not offered as a path.
    int first = r.find_frame("Backup Settings to file:");
    ASSERT_GE(first, 0);
    EXPECT_EQ(r.frame(first).rows[3], "[                                        ]");
    // The frame after the success message is the dialog again, opened by the x that answered the
    // prompt.
    int again = r.find_frame("Write to file Successfully !", first) + 1;
    EXPECT_EQ(r.frame(again).rows[3], "[A.BIN                                   ]");
}

// /dev/full on Linux can be opened but fails on writing for lack of space. The expected text is
// still the one about opening, and no success message may appear in either case.
TEST_F(Backup, WriteFailuresAreReported) {
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"NO/SUCH/DIR.BIN", "Can't open the file specified !"},
        {"/dev/full", "Can't open the file specified !"},  // a device is not replaced
    };
    for (const auto& [file, message] : cases) {
        menu("b \"" + file + "\" Enter x Esc");
        int at = r.find_frame(message);
        EXPECT_GE(at, 0) << file;
        EXPECT_EQ(r.find_frame("Successfully"), -1) << file;
    }
}

// One restore attempt on F.BIN. The code is the number expected on the screen with the message,
// and the file contents come from a function so that they are built when the test runs.
struct Crafted {
    const char* name;
    std::function<Bytes()> file;  // empty: no file at all
    int code;
    const char* message;
    bool directory = false;  // F.BIN is a directory
};

// The valid file that most of the broken ones start from; each case then spoils one part of it.
Bytes area_file() {
    return backup_file(pattern(256), kDefaultId, 256);
}
// Takes the vector by value, so the caller's bytes stay as they were. No checksum is corrected
// here.
Bytes with(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}
// Repairs the header checksum after a change, so that the file passes that test and reaches one
// that comes later.
Bytes resum_header(Bytes b) {
    b[15] = negate_sum(b, 0, 15);
    return b;
}

class RestoreTests : public testing::TestWithParam<Crafted> {};

// Every failed test reports its message and code and leaves the area and the ROM alone.
TEST_P(RestoreTests, StopAtTheFirstFailure) {
    const Crafted& c = GetParam();
    rig::Rig r;
    if (c.file) write(r.dir() + "/F.BIN", c.file());
    if (c.directory) std::filesystem::create_directory(r.dir() + "/F.BIN");
    auto before = r.machine().area();
    // One script serves all cases. The n declines the foreign-unit question, and where no question
    // is asked it is just the key that answers the failure message.
    r.keys("Enter Enter r \"F.BIN\" Enter n x Esc q");
    auto res = r.run(kordu::main, "kordu");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.machine().area(), before);
    EXPECT_EQ(stores(r), 0);
    int shown = r.find_frame(c.message);
    ASSERT_GE(shown, 0) << c.message;
    auto f = r.frame(shown).rows;
    auto at = std::find(f.begin(), f.end(), c.message);
    ASSERT_NE(at, f.end());
    // Here the message is a question, and the code appears once it has been answered. The search
    // therefore goes on from the next frame, while the other cases show the code directly below
    // the message.
    if (c.code == kordu::kRestoreForeignUnit) {
        shown = r.find_frame("8", shown + 1);
        f = r.frame(shown).rows;
        EXPECT_EQ(f[7], "  \"Y\" to continue, others to abort .");
        EXPECT_EQ(f[8], "8");
    } else {
        EXPECT_EQ(*(at + 1), std::to_string(c.code));
    }
}

// The codes follow the order of the tests, and several cases would fail more than one. A changed
// size field also breaks the header checksum but must report 2, and a changed ID must report 3,
// not the question about a foreign unit. The signature case has its header checksum repaired, as
// it would otherwise stop at 3.
INSTANTIATE_TEST_SUITE_P(
    Files, RestoreTests,
    testing::Values(Crafted{"missing", nullptr, 255, "Can't open the file specified !"},
                    Crafted{"directory", nullptr, 255, "Can't open the file specified !", true},
                    Crafted{"short_header", [] { return pattern(10); }, 1,
                            "Read from file fail (0x01)"},
                    Crafted{"one_byte_early",
                            [] {
                                // Leaves 271 bytes where the header promises 16 + 256 = 272.
                                Bytes b = area_file();
                                b.pop_back();
                                return b;
                            },
                            2, "File length incorrect !"},
                    Crafted{"size_field_changed", [] { return with(area_file(), 6, 0x01); }, 2,
                            "File length incorrect !"},
                    // Matches the length only in its low 16 bits: refused before any data is read.
                    Crafted{"negative_size",
                            [] {
                                // The size field holds FFF0h. Taken as -16 it gives a total of 0,
                                // which equals the low 16 bits of the real length 10000h. Both
                                // checksums are right as well, since the added bytes are zero, so
                                // the length test alone has to refuse the file.
                                Bytes b = backup_file({}, kDefaultId, -16);
                                b.resize(65536, 0);
                                return b;
                            },
                            2, "File length incorrect !"},
                    Crafted{"reserve_byte_changed", [] { return with(area_file(), 9, 0x01); }, 3,
                            "File format can't be reconized !"},
                    Crafted{"id_changed", [] { return with(area_file(), 4, 0xB5); }, 3,
                            "File format can't be reconized !"},
                    // Data and data checksum changed together still break the header checksum.
                    Crafted{"data_and_checksum_changed",
                            [] {
                                Bytes b = area_file();
                                // The first data byte goes up by one and its checksum down by one,
                                // so the data still adds up to zero and only the header sum is
                                // off.
                                b[16] += 1;
                                b[14] -= 1;
                                return b;
                            },
                            3, "File format can't be reconized !"},
                    Crafted{"signature", [] { return resum_header(with(area_file(), 0, 0x54)); }, 4,
                            "Can't find signature !"},
                    Crafted{"size_300", [] { return backup_file(pattern(300), kDefaultId, 300); },
                            5, "Buffer size incorrect !"},
                    Crafted{"data_byte_changed", [] { return with(area_file(), 100, 0x00); }, 7,
                            "File data corrupt ,abort read !"},
                    Crafted{"other_unit_n", [] { return backup_file(pattern(256), 0x30B1, 256); },
                            8, "This file is not for this unit,do you want to continue?"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file carries the machine's own ID, so no question may come up. The restored bytes equal
// those already in the area, which makes the store count the proof that a write took place.
TEST_F(Backup, BackupThenRestoreStoresTheSameBytesWithoutAsking) {
    Bytes area = area_summing_to_91h();
    r.machine().write_area(0, area);
    auto res = menu("b \"S.BIN\" Enter x Esc r \"S.BIN\" Enter x Esc");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(read(path("S.BIN"))[14], 0x6F);
    EXPECT_EQ(count(res.console, "not for this unit"), 0);
    EXPECT_EQ(stores(r), 1);
    auto a = r.machine().area();
    EXPECT_EQ(Bytes(a.begin(), a.end()), area);
    int done = r.find_frame("Write Succeed!");
    ASSERT_GE(done, 0);
    EXPECT_EQ(r.frame(done).rows[3], "[S.BIN                                   ]");
    EXPECT_EQ(r.frame(done).rows[5], "Write Succeed!");
}

TEST(BackupForeign, FileIsTakenWithYInEitherCase) {
    for (const char* yes : {"Y", "y"}) {
        // A new machine for each letter, so the second pass can't succeed on what the first one
        // stored.
        rig::Rig r;
        Bytes data = pattern(256, 9);
        write(r.dir() + "/F.BIN", backup_file(data, 0x30B1, 256));
        r.keys(std::string("Enter Enter r \"F.BIN\" Enter ") + yes + " x Esc q");
        auto res = r.run(kordu::main, "kordu");
        auto a = r.machine().area();
        EXPECT_EQ(Bytes(a.begin(), a.end()), data) << yes;
        EXPECT_EQ(stores(r), 1) << yes;
        EXPECT_EQ(count(res.console, "\nWrite Succeed!"), 1) << yes;
    }
}

// A size below 256 is accepted, unlike the 300 refused above. The area is filled with EEh first,
// so the zeros in its second half must come from the restore.
TEST_F(Backup, ShortFileRestoresItsBytesAndZeroesTheRest) {
    Bytes data = pattern(128, 5);
    write(path("H.BIN"), backup_file(data, kDefaultId, 128));
    r.machine().write_area(0, Bytes(256, 0xEE));
    menu("r \"H.BIN\" Enter x Esc");
    auto a = r.machine().area();
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 128), data);
    EXPECT_EQ(Bytes(a.begin() + 128, a.end()), Bytes(128, 0x00));
}

// A stream that claims the length of a whole file but delivers only its header.
struct Truncated {
    Bytes bytes;
    // Shared by the read and seek callbacks, so a seek back to the start makes the header readable
    // again.
    size_t pos = 0;
    // Limits reading alone. Seeking to the end still goes by the full size of the bytes.
    size_t readable;
};

// Uses fopencookie, a GNU extension, to get a FILE whose reads stop short of its length. A real
// file cut to 16 bytes would already fail the length test with code 2.
TEST(BackupStreams, DataThatCannotBeReadGivesCode6) {
    Truncated t{backup_file(pattern(256), kDefaultId, 256), 0, 16};
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buf, size_t n) -> ssize_t {
        auto* s = static_cast<Truncated*>(c);
        // The comparison comes before the subtraction because both values are unsigned: a position
        // beyond the readable part would otherwise wrap round to a huge count. The resulting 0
        // tells the stream that its end is reached.
        size_t k = std::min(n, s->readable > s->pos ? s->readable - s->pos : 0);
        std::copy_n(s->bytes.begin() + s->pos, k, buf);
        s->pos += k;
        return static_cast<ssize_t>(k);
    };
    io.seek = [](void* c, off64_t* off, int whence) -> int {
        auto* s = static_cast<Truncated*>(c);
        // The end is that of the full 272 bytes, so a length found by seeking agrees with the
        // header and the run gets as far as reading the data.
        off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
        s->pos = static_cast<size_t>(base + *off);
        *off = static_cast<off64_t>(s->pos);
        return 0;
    };
    int code = -1;
    rig::Rig r;
    body = [&](pc::Pc& pc) {
        kordu::Session s(pc);
        // Set to the ID in the file, so that a differing unit plays no part in the result.
        s.SSID = kDefaultId;
        std::FILE* f = fopencookie(&t, "rb", io);
        std::array<uint8_t, 256> data{};
        // Calls the reader directly, without menu or path dialog, because the stream has no file
        // name that could be typed.
        code = kordu::read_backup(s, f, data);
        std::fclose(f);
    };
    auto res = r.run(body_entry, "restore");
    EXPECT_EQ(code, kordu::kRestoreDataRead);
    EXPECT_EQ(res.console, "Read to buffer fail !\n");
}

TEST(BackupStreams, DataThatCannotBeWrittenIsReported) {
    // Room for the header only: the data block is the one refused.
    size_t room = 16;
    // Takes a block whole or not at all. The 16-byte header uses up the room, and the 256-byte
    // data block then finds 0 left and is refused.
    const kordu::BlockWriter put = [&](std::span<const uint8_t> block) {
        if (block.size() > room) return false;
        room -= block.size();
        return true;
    };
    // Starts as true, so the false expected below has to come from write_backup itself.
    bool written = true;
    rig::Rig r;
    body = [&](pc::Pc& pc) {
        kordu::Session s(pc);
        std::array<uint8_t, 256> data{};
        written = kordu::write_backup(s, put, data);
    };
    auto res = r.run(body_entry, "backup");
    EXPECT_FALSE(written);
    EXPECT_EQ(res.console, "Write to file fail !(0x02)\n");
}

}  // namespace
