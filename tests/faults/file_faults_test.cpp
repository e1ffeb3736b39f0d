// Every file the tools write, made unwritable: the directory is read-only (skipped when the
// tests run as root, whom permissions do not stop), the name is taken by a directory, by a
// link to someone else's file or by a link to a device, or the disk is full. For each: the
// tool's message, its exit status, a store left alone, never a success line, the old file
// and the link's target as they were, and no temporary file left behind.
//
// Every file the tools read, made unreadable: a directory, a FIFO with no writer, a link to
// /dev/zero, a file without read permission. For each: the tool's open-failure message and
// status at once, nothing stored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dovel/dovel.h"
#include "kaldor/kaldor.h"
#include "kordu/kordu.h"
#include "tesskar/tesskar.h"
#include "tests/support/full_disk.h"
#include "tests/support/rig.h"

namespace {

namespace fs = std::filesystem;

enum class Column { read_only, directory, full, link_to_file, link_to_device };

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

constexpr const char* kColumnNames[] = {"read_only_directory", "name_is_a_directory", "disk_full",
                                        "link_to_a_file", "link_to_a_device"};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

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
    const fs::path theirs = fs::path(r.dir()) / "theirs";
    // The old file: an image to patch, or one a new file would replace.
    const std::string old_file = w.exists ? std::string(0x10200, 'I') : "old contents";
    std::ofstream(theirs, std::ios::binary) << old_file;
    const bool has_old_file = column == Column::full || (w.exists && column == Column::read_only);
    if (has_old_file) std::ofstream(file, std::ios::binary) << old_file;
    switch (column) {
        case Column::read_only: fs::permissions(r.dir(), fs::perms(0555)); break;
        case Column::directory: fs::create_directory(file); break;
        case Column::full: break;
        case Column::link_to_file: fs::create_symlink(theirs, file); break;
        case Column::link_to_device: fs::create_symlink("/dev/full", file); break;
    }
    if (*w.keys) r.keys(w.keys);
    r.input(w.input);
    const auto area = r.machine().area();
    const auto properties = r.machine().properties();
    const auto res = [&] {
        std::optional<rig::FullDisk> full;
        if (column == Column::full) full.emplace();
        return r.run(w.entry, w.name, w.args);
    }();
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
    EXPECT_EQ(contents(theirs), old_file);
    if (has_old_file) {
        EXPECT_EQ(contents(file), old_file);
    }
    EXPECT_EQ(fs::is_symlink(file),
              column == Column::link_to_file || column == Column::link_to_device);
    for (const auto& entry : fs::directory_iterator(r.dir()))
        EXPECT_TRUE(entry.path() == file || entry.path() == theirs) << entry.path();
}

std::vector<Cell> cells() {
    std::vector<Cell> all;
    for (const auto& w : kWriters)
        for (Column c : {Column::read_only, Column::directory, Column::full, Column::link_to_file,
                         Column::link_to_device})
            all.push_back({w, c});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Matrix, UnwritableFile, ::testing::ValuesIn(cells()), cell_name);

struct Reader {
    const char* name;
    pc::ProgramEntry entry;
    std::vector<std::string> args;
    const char* keys;
    const char* file;  // the file read
    int status;
    const char* unopened;  // what the tool says when the file cannot be opened
};

const Reader kReaders[] = {
    {"tesskar_load",
     tesskar::main,
     {"/load"},
     "Enter",
     "eeprom.txt",
     4,
     "Don't find eeprom.txt...So this task is fail!"},
    {"dovel_loadfromfile",
     dovel::main,
     {"--loadfromfile"},
     "Enter",
     "ESCD.DAT",
     1,
     "\n  Error: Can not open file!  \n"},
    {"kordu_list",
     kordu::main,
     {"/Wf", "LIST.TXT"},
     "",
     "LIST.TXT",
     1,
     " Can not open the file !! \n"},
    {"kordu_restore",
     kordu::main,
     {},
     "Enter Enter r \"B.BIN\" Enter x Esc q",
     "B.BIN",
     0,
     "Can't open the file specified !\n"},
    {"kaldor_argument",
     kaldor::main,
     {"write", "serial", "SN.TXT"},
     "",
     "SN.TXT",
     1,
     "WRITE failed.  ErrorCode=0x1"},
};

enum class Unreadable { directory, fifo, link_to_zero, no_permission };

constexpr const char* kUnreadableNames[] = {"a_directory", "a_fifo", "a_link_to_dev_zero",
                                            "without_read_permission"};

struct ReadCell {
    Reader reader;
    Unreadable how;
};

void PrintTo(const ReadCell& c, std::ostream* os) {
    *os << c.reader.name << " " << c.reader.file << ": "
        << kUnreadableNames[static_cast<int>(c.how)];
}

std::string read_cell_name(const ::testing::TestParamInfo<ReadCell>& info) {
    return std::string(info.param.reader.name) + "_" +
           kUnreadableNames[static_cast<int>(info.param.how)];
}

class UnreadableFile : public ::testing::TestWithParam<ReadCell> {};

// A FIFO would block the open or the read for ever, /dev/zero would be read until memory runs
// out or taken for a file of zero bytes: neither is a file of the format.
TEST_P(UnreadableFile, IsTheMissingFileCase) {
    const auto& [rd, how] = GetParam();
    if (how == Unreadable::no_permission && geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions";
    rig::Rig r;
    const fs::path file = fs::path(r.dir()) / rd.file;
    switch (how) {
        case Unreadable::directory: fs::create_directory(file); break;
        case Unreadable::fifo: ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); break;
        case Unreadable::link_to_zero: fs::create_symlink("/dev/zero", file); break;
        case Unreadable::no_permission:
            std::ofstream(file) << "A.TXT\n";
            fs::permissions(file, fs::perms::none);
            break;
    }
    if (*rd.keys) r.keys(rd.keys);
    const auto area = r.machine().area();
    const auto properties = r.machine().properties();
    const auto res = r.run(rd.entry, rd.name, rd.args);

    const std::string said = res.console + res.out + res.err;
    EXPECT_EQ(res.status, rd.status) << said;
    EXPECT_NE(said.find(rd.unopened), std::string::npos) << said;
    EXPECT_EQ(r.machine().area(), area);
    EXPECT_EQ(r.machine().properties(), properties);
}

std::vector<ReadCell> read_cells() {
    std::vector<ReadCell> all;
    for (const auto& rd : kReaders)
        for (Unreadable how : {Unreadable::directory, Unreadable::fifo, Unreadable::link_to_zero,
                               Unreadable::no_permission})
            all.push_back({rd, how});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Matrix, UnreadableFile, ::testing::ValuesIn(read_cells()), read_cell_name);

}  // namespace
