// `vnotebook map --svg PATH` writes its picture only over a regular file or a new name: a link
// (to a file or to a device) and a FIFO stay as they are and the command is refused; standard
// output named as a path is written through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/batch.h"

namespace {

namespace fs = std::filesystem;

// Runs the real binary once for each kind of thing that can stand under the picture's name, then
// compares exit status, output and what is left on disk with the case's row. Every round has its
// own scratch directory, where the machine is initialised and the name prepared before the map
// command runs.
enum class Target { new_name, regular_file, link_to_file, link_to_device, fifo, standard_output };

struct Case {
    const char* what;
    Target target;
    int status;
    bool picture_in_file;  // the picture replaced the name
    bool picture_on_stdout;
};

TEST(MapPicture, ReplacesOnlyARegularFileOrANewName) {
    const Case cases[] = {
        {"a new name", Target::new_name, 0, true, false},
        {"a regular file", Target::regular_file, 0, true, false},
        {"a link to a file", Target::link_to_file, 2, false, false},
        {"a link to a device", Target::link_to_device, 2, false, false},
        {"a FIFO", Target::fifo, 2, false, false},
        {"standard output", Target::standard_output, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        batch::ScratchDir dir;
        const fs::path machine = dir.path() / "m", picture = dir.path() / "map.svg",
                       theirs = dir.path() / "theirs";
        const batch::Env env = {{"VNOTEBOOK", machine.string()}};
        ASSERT_EQ(batch::run({VNOTEBOOK_BINARY, {"init"}, env, ""}).status, 0);
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the command starts.
        std::ofstream(theirs) << "theirs";
        switch (c.target) {
            case Target::new_name: break;
            // "old" does not begin with the XML header, so a file left unwritten fails the check
            // below.
            case Target::regular_file: std::ofstream(picture) << "old"; break;
            case Target::link_to_file: fs::create_symlink(theirs, picture); break;
            case Target::link_to_device: fs::create_symlink("/dev/null", picture); break;
            case Target::fifo: ASSERT_EQ(mkfifo(picture.c_str(), 0644), 0); break;
            case Target::standard_output: break;
        }
        const std::string path =
            c.target == Target::standard_output ? "/dev/stdout" : picture.string();
        // Opening a FIFO for writing normally blocks until a reader comes, and none does here.
        const auto r = batch::run({VNOTEBOOK_BINARY, {"map", "--svg", path}, env, ""}, "",
                                  std::chrono::seconds(20));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.starts_with("<?xml"), c.picture_on_stdout) << r.out.substr(0, 40);
        if (c.status != 0) {
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        }
        // symlink_status does not follow links, so a link to a regular file gives false. The &&
        // then keeps read_file away from the FIFO, where a read could block.
        const bool is_file = fs::is_regular_file(fs::symlink_status(picture));
        EXPECT_EQ(is_file && batch::read_file(picture).starts_with("<?xml"), c.picture_in_file);
        EXPECT_EQ(batch::read_file(theirs), "theirs");
        // An intact target is not enough: renaming a new file over the link would spare the target
        // yet lose the link.
        if (c.target == Target::link_to_file || c.target == Target::link_to_device) {
            EXPECT_TRUE(fs::is_symlink(picture));
        }
    }
}

}  // namespace
