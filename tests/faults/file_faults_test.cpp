// Every file the tools write, made unwritable three ways: the directory is read-only (skipped
// when the tests run as root, whom permissions do not stop), the name is taken by a
// directory, and the name is a link to /dev/full (every write fails with ENOSPC once it
// leaves the runtime's buffer). For each: the tool's message, its exit status, a store left
// alone, and never a success line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "dovel/dovel.h"
#include "kaldor/kaldor.h"
#include "kordu/kordu.h"
#include "tesskar/tesskar.h"
#include "tests/support/rig.h"

namespace {

namespace fs = std::filesystem;

enum class Column { read_only, directory, full };

struct Writer {
    const char* name;
    pc::ProgramEntry entry;
    std::vector<std::string> args;
    const char* keys;
    const char* input;  // standard input
    const char* file;   // the file written
    bool exists;        // the tool only writes into a file that is there already
    int status_unopened, status_unwritten;
    const char* success;    // what a successful write says
    const char* unopened;   // what it says when the file cannot be opened or created
    const char* unwritten;  // and when the writes fail
};

const Writer kWriters[] = {
    {"tesskar_dmp",
     tesskar::main,
     {"/dmp"},
     "Enter",
     "",
     "eeprom.txt",
     false,
     4,
     4,
     "Successfully Create eeprom.txt!",
     "Don't create EEPROM Data sheet file\n",
     "Don't create EEPROM Data sheet file\n"},
    {"dovel_savetofile",
     dovel::main,
     {"--savetofile"},
     "Enter",
     "",
     "ESCD.DAT",
     false,
     1,
     1,
     "ESCD.DAT created successfully!!",
     "\n  Error: Can not open file!  \n",
     "\n Fail to write ESCD.DAT!!\n"},
    {"kordu_list",
     kordu::main,
     {"/Rf", "LIST.TXT"},
     "",
     "",
     "LIST.TXT",
     false,
     1,
     1,
     "",
     " Can not open the file !! \n",
     " Can not write the file !! \n"},
    {"kordu_backup",
     kordu::main,
     {},
     "Enter Enter b \"B.BIN\" Enter x Esc q",
     "",
     "B.BIN",
     false,
     0,
     0,
     "Write to file Successfully !",
     "Can't open the file specified !\n",
     "Write to file fail !(0x01)\n"},
    {"kordu_image_patch",
     kordu::main,
     {"/Uwph", "IMG.BIN"},
     "",
     "",
     "IMG.BIN",
     true,
     0,
     1,
     "",
     " Can not open the file !! /n",
     " Can not write the file !! \n"},
    {"kaldor_generate",
     kaldor::main,
     {"generate", "serial", "SN.TXT"},
     "",
     "SN42\n",
     "SN.TXT",
     false,
     1,
     1,
     "done.",
     "GENERATE failed.  ErrorCode=0x1",
     "GENERATE failed.  ErrorCode=0x1"},
};

struct Cell {
    Writer writer;
    Column column;
};

constexpr const char* kColumnNames[] = {"read_only_directory", "name_is_a_directory",
                                        "device_full"};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.writer.name << " " << c.writer.file << ": "
        << kColumnNames[static_cast<int>(c.column)];
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
    const auto& column = kColumnNames;
    return std::string(info.param.writer.name) + "_" + column[static_cast<int>(info.param.column)];
}

class UnwritableFile : public ::testing::TestWithParam<Cell> {};

TEST_P(UnwritableFile, IsReportedAndLeavesTheStoreAlone) {
    const auto& [w, column] = GetParam();
    if (column == Column::read_only && geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    rig::Rig r;
    const fs::path file = fs::path(r.dir()) / w.file;
    if (w.exists && column == Column::read_only)
        std::ofstream(file, std::ios::binary) << std::string(0x10200, 'I');
    switch (column) {
        case Column::read_only: fs::permissions(r.dir(), fs::perms(0555)); break;
        case Column::directory: fs::create_directory(file); break;
        case Column::full: fs::create_symlink("/dev/full", file); break;
    }
    if (*w.keys) r.keys(w.keys);
    r.input(w.input);
    const auto area = r.machine().area();
    const auto properties = r.machine().properties();
    const auto res = r.run(w.entry, w.name, w.args);
    fs::permissions(r.dir(), fs::perms::owner_all);

    const std::string said = res.console + res.out + res.err;
    const char* expected = column == Column::full ? w.unwritten : w.unopened;
    EXPECT_EQ(res.status, column == Column::full ? w.status_unwritten : w.status_unopened) << said;
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    if (*w.success) {
        EXPECT_EQ(said.find(w.success), std::string::npos) << said;
    }
    EXPECT_EQ(r.machine().area(), area);
    EXPECT_EQ(r.machine().properties(), properties);
}

std::vector<Cell> cells() {
    std::vector<Cell> all;
    for (const auto& w : kWriters)
        for (Column c : {Column::read_only, Column::directory, Column::full}) all.push_back({w, c});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Matrix, UnwritableFile, ::testing::ValuesIn(cells()), cell_name);

}  // namespace
