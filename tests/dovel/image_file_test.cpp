// ESCD.DAT: a save writes exactly the area, a load programs the store from a file of exactly
// 256 bytes and refuses anything else without touching image or store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dovel/dovel_rig.h"

namespace dovel_test {
namespace {

namespace fs = std::filesystem;

const std::string kSaved = "\n ESCD.DAT created successfully!!\n";
const std::string kProgrammed = "\n Program Ostrel Data Area from ESCD.DAT successfully!!\n";
const std::string kCannotOpen = "\n  Error: Can not open file!  \n";

// Letters only, so that a display of the loaded image stays on its rows.
std::vector<uint8_t> pattern(size_t n, uint8_t start = 0) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>('A' + (start + i) % 26);
    return bytes;
}

class ImageFile : public ::testing::Test {
  protected:
    std::string path() const { return r.dir() + "/ESCD.DAT"; }
    std::vector<uint8_t> file() const {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_file(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> area() {
        const auto a = r.machine().area();
        return {a.begin(), a.end()};
    }

    DovelRig r;
};

TEST_F(ImageFile, ASaveWritesExactlyTheArea) {
    const auto res = r.dovel({"--savetofile"});
    EXPECT_EQ(res.console, kSaved);
    EXPECT_EQ(file(), area());
    EXPECT_TRUE(r.requests("5F04").empty());
}

TEST_F(ImageFile, ASaveTruncatesALongerFile) {
    write_file(std::vector<uint8_t>(300, 0xEE));
    r.dovel({"--savetofile"});
    EXPECT_EQ(file(), area());
}

TEST_F(ImageFile, ASaveAfterAWriteHoldsTheNewValue) {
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
    EXPECT_EQ(r.requests("5F04").size(), 1u);
}

TEST_F(ImageFile, ALoadWithoutAFileWaitsForAKeyAndChangesNothing) {
    const auto before = area();
    EXPECT_EQ(r.dovel({"--loadfromfile"}).status, kNoMoreKeys);
    EXPECT_EQ(r.dovel({"--loadfromfile", "--wqpflag"}, "x").console, kCannotOpen + ".Done!");
    EXPECT_EQ(r.requests("5F04").size(), 1u) << "only the playdeck flag";
    auto expected = before;
    expected[0xF6] = expected[0xF7] = 0x01;
    EXPECT_EQ(area(), expected);
}

TEST_F(ImageFile, ALoadRefusesAFileThatIsNotOneAreaLong) {
    for (size_t size : {0u, 1u, 255u, 257u, 512u}) {
        write_file(pattern(size, 0x40));
        const auto before = area();
        const auto res = r.dovel({"--loadfromfile", "--displayall"}, "x");
        EXPECT_EQ(res.status, 0) << size;
        EXPECT_TRUE(res.console.starts_with("\n  Error: ESCD.DAT is not a 256-byte image!  \n"))
            << size;
        EXPECT_EQ(area(), before) << size;
        EXPECT_TRUE(r.requests("5F04").empty()) << size;
        EXPECT_EQ(r.row(5).substr(0, 35), "Serial Number         : [" + r.text_at(0, 10))
            << "the image is unchanged too";
    }
}

TEST_F(ImageFile, AFileThatCannotBeReadOrWrittenIsReported) {
    fs::create_directory(path());
    const auto before = area();
    EXPECT_EQ(r.dovel({"--loadfromfile"}, "x").console, "\n  Error: Can not read file!  \n");
    EXPECT_EQ(r.dovel({"--savetofile"}, "x").console, kCannotOpen);
    EXPECT_EQ(area(), before);
    EXPECT_TRUE(fs::is_directory(path()));
}

TEST_F(ImageFile, MenuItemsFrameTheOperationAndWaitForAKey) {
    EXPECT_EQ(r.dovel({}, "L").status, kNoMoreKeys);
    EXPECT_EQ(r.rows(0, 5), (std::vector<std::string>{"", "", " ESCD.DAT created successfully!!",
                                                      "", "Press any key to return to MAIN page"}));
    EXPECT_EQ(file(), area());

    write_file(pattern(256, 0x30));
    EXPECT_EQ(r.dovel({}, "m").status, kNoMoreKeys);
    EXPECT_EQ(r.row(2), " Program Ostrel Data Area from ESCD.DAT successfully!!");
    EXPECT_EQ(area(), pattern(256, 0x30));
}

TEST_F(ImageFile, ALoadWhoseStoreFailsReportsNoSuccess) {
    write_file(pattern(256));
    r.set("fail.5F04", "03");
    const auto before = area();
    const auto res = r.dovel({"--loadfromfile", "--wqpflag"});
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.console, "\nFail to write EEPROM data area! (error 03h)");
    EXPECT_EQ(area(), before);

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
    EXPECT_EQ(r.dovel({}, "M x x Esc").status, 0);
}

}  // namespace
}  // namespace dovel_test
