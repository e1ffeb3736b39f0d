// ESCD.DAT: a save writes exactly the area, a load programs the store from the first 256 bytes
// of the file and refuses a shorter or unreadable file without touching image or store; on the
// command line a file not saved or loaded lets the switches go on and ends the run with 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dovel/fields.h"
#include "tests/dovel/dovel_rig.h"
#include "tests/support/full_disk.h"

namespace dovel_test {
namespace {

namespace fs = std::filesystem;

// These texts are compared with the whole console output or its start, so the newlines and blanks
// around them count. On a menu page the same texts lose their trailing blanks and appear as rows.
const std::string kSaved = "\n ESCD.DAT created successfully!!\n";
const std::string kProgrammed = "\n Program Ostrel Data Area from ESCD.DAT successfully!!\n";
const std::string kCannotOpen = "\n  Error: Can not open file!  \n";
const std::string kCannotRead = "\n  Error: Can not read file!  \n";
const std::string kShort = "\n  Error: ESCD.DAT is shorter than 256 bytes!  \n";
const std::string kNotWritten = "\n Fail to write ESCD.DAT!!\n";

// Letters only, so that a display of the loaded image stays on its rows.
std::vector<uint8_t> pattern(size_t n, uint8_t start = 0) {
    // The letters run on from 'A' and wrap after 26. A start of 0x20 is 32, and 32 % 26 is 6, so
    // the first ten bytes are GHIJKLMNOP, the serial number the load test expects on the display.
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>('A' + (start + i) % 26);
    return bytes;
}

class ImageFile : public ::testing::Test {
  protected:
    std::string path() const { return r.dir() + "/ESCD.DAT"; }
    // A file that can't be opened gives an empty vector, so a missing file fails a comparison with
    // the area instead of stopping the test.
    std::vector<uint8_t> file() const {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Opening for output truncates, so the file ends up holding exactly these bytes, whatever its
    // length was before.
    void write_file(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The bytes are copied out, so a result kept as "before" stays as it was while later runs
    // change the store.
    std::vector<uint8_t> area() {
        const auto a = r.machine().area();
        return {a.begin(), a.end()};
    }

    // One machine serves the whole test: what one run stores is still there for the next. The
    // request list covers the latest run, which is why the loop over file sizes can expect one
    // 5F04 each time.
    DovelRig r;
};

TEST_F(ImageFile, ASaveWritesExactlyTheArea) {
    const auto res = r.dovel({"--savetofile"});
    EXPECT_EQ(res.console, kSaved);
    EXPECT_EQ(file(), area());
    // 5F04 is the request that stores the area; a save reads the area and must not issue it.
    EXPECT_TRUE(r.requests("5F04").empty());
}

TEST_F(ImageFile, ASaveTruncatesALongerFile) {
    // 300 bytes is longer than the 256 of the area. If the save overwrote without shortening, 44
    // bytes of EEh would remain at the end.
    write_file(std::vector<uint8_t>(300, 0xEE));
    r.dovel({"--savetofile"});
    EXPECT_EQ(file(), area());
}

TEST_F(ImageFile, ASaveAfterAWriteHoldsTheNewValue) {
    // Switches act in the order given, so the save has to see the value set just before it. The
    // ten characters fill the serial number field, which starts at offset 0.
    r.dovel({"--wserialnum", "NEWSERIAL1", "--savetofile"});
    const auto saved = file();
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 10), "NEWSERIAL1");
}

TEST_F(ImageFile, ALoadProgramsTheStoreAndTheImage) {
    write_file(pattern(256, 0x20));
    const auto res = r.dovel({"--loadfromfile", "--displayall"});
    EXPECT_EQ(area(), pattern(256, 0x20));
    EXPECT_EQ(r.requests("5F04").size(), 1u);
    EXPECT_TRUE(res.console.starts_with(kProgrammed));
    EXPECT_EQ(r.row(5),
              "Serial Number         : [GHIJKLMNOP]                          00h    10 bytes")
        << "the display shows the loaded image";
}

TEST_F(ImageFile, ASaveThenALoadStoresTheSameBytes) {
    const auto before = area();
    const auto res = r.dovel({"--savetofile", "--loadfromfile"});
    EXPECT_EQ(res.console, kSaved + kProgrammed);
    EXPECT_EQ(area(), before);
    // The load issues its store request even when the bytes from the file equal those already in
    // the store.
    EXPECT_EQ(r.requests("5F04").size(), 1u);
}

TEST_F(ImageFile, ALoadTakesTheFirstAreaOfTheFileAndRefusesAShorterOne) {
    // The sizes lie on both sides of the limit: 0, 1 and 255 are refused, 256 loads whole, and 257
    // and 512 load with the surplus ignored.
    for (size_t size : {0u, 1u, 255u, 256u, 257u, 512u}) {
        // The start letter depends on the size, so each loaded file differs from the one before:
        // 256 begins with W, 257 with X and 512 with S. A load that left the previous contents in
        // place would show.
        const auto bytes = pattern(size, static_cast<uint8_t>(size % 26));
        const bool loads = size >= 256;
        write_file(bytes);
        const auto before = area();
        // The "x" answers the key wait that follows a refusal; without it the run would stop there
        // and the display would never be reached.
        const auto res = r.dovel({"--loadfromfile", "--displayall"}, "x");
        EXPECT_EQ(res.status, loads ? 0 : 1) << size;
        if (loads) {
            EXPECT_TRUE(res.console.starts_with(kProgrammed)) << size;
            EXPECT_EQ(area(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 256)) << size;
            EXPECT_EQ(r.requests("5F04").size(), 1u) << size;
            // 36 characters are the 25 of the label and opening bracket, the ten of the serial
            // number and the closing bracket.
            EXPECT_EQ(
                r.row(5).substr(0, 36),
                "Serial Number         : [" + std::string(bytes.begin(), bytes.begin() + 10) + "]")
                << size;
            continue;
        }
        EXPECT_TRUE(res.console.starts_with(kShort)) << size << ": then the display";
        EXPECT_EQ(r.row(5).substr(0, 36), "Serial Number         : [" + r.area_text(0, 10) + "]")
            << size;
        EXPECT_EQ(area(), before) << size;
        EXPECT_TRUE(r.requests("5F04").empty()) << size;
        // In the menu the refusal is acknowledged twice and the image is unchanged.
        EXPECT_EQ(r.dovel({}, "M x x 1").status, kNoMoreKeys) << size;
        // Key 1 displays the image in memory, so this row shows that the refused load left the
        // image alone, while the next check covers the store.
        EXPECT_EQ(r.row(5).substr(0, 36), "Serial Number         : [" + r.area_text(0, 10) + "]")
            << size;
        EXPECT_EQ(area(), before) << size;
    }
}

// A save or load that did not happen shows its message and awaits its key; the switches after
// it are still performed, and the run ends with status 1. A save never writes through a link
// or into a device, and a failed one leaves the old file whole.
TEST_F(ImageFile, AFileNotSavedOrLoadedLetsTheSwitchesGoOnAndFailsTheRun) {
    enum class Setup { none, short_file, directory, fifo, link_to_zero, link_to_file, full };
    struct Case {
        const char* what;
        Setup setup;
        const char* sw;
        const std::string& console;
    };
    const Case cases[] = {
        {"load, no file", Setup::none, "--loadfromfile", kCannotOpen},
        {"load, short file", Setup::short_file, "--loadfromfile", kShort},
        {"load, a directory", Setup::directory, "--loadfromfile", kCannotOpen},
        {"load, a FIFO", Setup::fifo, "--loadfromfile", kCannotOpen},
        {"load, a link to /dev/zero", Setup::link_to_zero, "--loadfromfile", kCannotOpen},
        {"save, a directory", Setup::directory, "--savetofile", kCannotOpen},
        {"save, a link to a file", Setup::link_to_file, "--savetofile", kCannotOpen},
        {"save, a link to /dev/zero", Setup::link_to_zero, "--savetofile", kCannotOpen},
        {"save, disk full", Setup::full, "--savetofile", kNotWritten},
    };
    const std::string elsewhere = r.dir() + "/elsewhere";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case may have left a directory, a FIFO or a link here. Removing a link doesn't
        // remove its target.
        fs::remove_all(path());
        // The old file is 300 bytes so that it can't be mistaken for a completed save of 256. It
        // is kept just for the full disk case; the others delete it and put their own object at
        // the path.
        write_file(pattern(300));
        const auto old_file = file();
        if (c.setup != Setup::full) fs::remove(path());
        // The link target is rewritten for each case, and the temporary stream closes it at the
        // end of the statement, before the run starts.
        std::ofstream(elsewhere) << "theirs";
        if (c.setup == Setup::short_file) write_file(pattern(100));
        if (c.setup == Setup::directory) fs::create_directory(path());
        if (c.setup == Setup::fifo) {
            // Nothing ever writes to the FIFO, so a load that simply opened it for reading would
            // hang the test; the expected result is an immediate refusal.
            ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
        }
        if (c.setup == Setup::link_to_zero) fs::create_symlink("/dev/zero", path());
        if (c.setup == Setup::link_to_file) fs::create_symlink(elsewhere, path());
        const auto before = area();
        // After the run the area may differ from before in these two bytes alone, both set by
        // --wqpflag. In the load cases this also proves that nothing from the file reached the
        // store.
        auto playdeck_set = before;
        playdeck_set[dovel::bytes::kPlaydeck1] = playdeck_set[dovel::bytes::kPlaydeck2] = 0x01;
        // The lambda limits the life of the FullDisk object to the run itself, so it is gone
        // before the checks below use the file system. The optional stays empty in the other
        // cases.
        const auto res = [&] {
            std::optional<rig::FullDisk> full;
            if (c.setup == Setup::full) full.emplace();
            return r.dovel({c.sw, "--wqpflag"}, "x");
        }();
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.console, c.console + ".Done!");
        EXPECT_EQ(r.requests("5F04").size(), 1u) << "the flag switch's store only";
        EXPECT_EQ(area(), playdeck_set);
        std::ifstream theirs(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");
        if (c.setup == Setup::full) {
            EXPECT_EQ(file(), old_file);
        }
        // The directory may hold just the path and the link target. A temporary file left behind
        // by a failed save would turn up here as an extra entry.
        for (const auto& entry : fs::directory_iterator(r.dir()))
            EXPECT_TRUE(entry.path() == path() || entry.path() == elsewhere) << entry.path();
    }
    fs::remove_all(path());
    // No file and no key: the run stops at the wait after the message, so it ends with kNoMoreKeys
    // and not yet with status 1.
    EXPECT_EQ(r.dovel({"--loadfromfile"}).status, kNoMoreKeys) << "the key is awaited first";
}

TEST_F(ImageFile, MenuItemsFrameTheOperationAndWaitForAKey) {
    // When the script of keys is used up while the program waits, the run ends with kNoMoreKeys
    // and the waiting page stays on the screen, where the rows can be checked.
    EXPECT_EQ(r.dovel({}, "L").status, kNoMoreKeys);
    EXPECT_EQ(r.rows(0, 5), (std::vector<std::string>{"", "", " ESCD.DAT created successfully!!",
                                                      "", "Press any key to return to MAIN page"}));
    EXPECT_EQ(file(), area());

    // A start of 0x30 makes the file begin with W, so it differs from the area just saved and the
    // load has something to change.
    write_file(pattern(256, 0x30));
    EXPECT_EQ(r.dovel({}, "m").status, kNoMoreKeys);
    EXPECT_EQ(r.row(2), " Program Ostrel Data Area from ESCD.DAT successfully!!");
    EXPECT_EQ(area(), pattern(256, 0x30));
}

TEST_F(ImageFile, ALoadWhoseStoreFailsReportsNoSuccess) {
    write_file(pattern(256));
    r.set("fail.5F04", "03");
    const auto before = area();
    // Unlike a file that can't be opened, a failed store ends the run at once: no key is awaited,
    // and the console has no ".Done!" from the second switch.
    const auto res = r.dovel({"--loadfromfile", "--wqpflag"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console, "\nFail to write EEPROM data area! (error 03h)");
    EXPECT_EQ(area(), before);

    // The failure set above still applies to this run. The one key takes it past the message to
    // the return prompt, where the keys run out.
    EXPECT_EQ(r.dovel({}, "M x").status, kNoMoreKeys);
    EXPECT_EQ(r.row(1), "Fail to write EEPROM data area! (error 03h)");
    EXPECT_EQ(r.row(4), "Press any key to return to MAIN page");
    EXPECT_EQ(area(), before);
}

TEST_F(ImageFile, AnOpenFailureInTheMenuWaitsTwice) {
    EXPECT_EQ(r.dovel({}, "M").status, kNoMoreKeys);
    EXPECT_EQ(r.rows(0, 3), (std::vector<std::string>{"", "", "  Error: Can not open file!"}));
    EXPECT_EQ(r.dovel({}, "M x").status, kNoMoreKeys);
    EXPECT_EQ(r.row(4), "Press any key to return to MAIN page");
    // One key acknowledges the error, one the return prompt, and ESC then reaches the menu and
    // ends the program with status 0.
    EXPECT_EQ(r.dovel({}, "M x x Esc").status, 0);
}

}  // namespace
}  // namespace dovel_test
