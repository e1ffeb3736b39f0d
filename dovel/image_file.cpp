#include "dovel/image_file.h"

#include <algorithm>

#include "dovel/console.h"
#include "pc/safe_file.h"

namespace dovel {

namespace {

// A batch file must be able to tell a file not saved or loaded; the switches after it still
// run, and in the menu the message has been seen and the menu goes on.
void note_failure(Session& s) {
    if (s.command_line_mode) s.file_failed = true;
}

// The reason a load is refused, waited on like an open failure.
void refuse_load(Session& s, const char* message) {
    s.pc.print(message);
    wait_for_key(s.pc);
    note_failure(s);
}

}  // namespace

void report_open_failure(Session& s) {
    s.pc.print("\n  Error: Can not open file!  \n");
    wait_for_key(s.pc);
}

void save_image_file(Session& s) {
    // A new file of exactly the area replaces the old one: a longer file from elsewhere keeps
    // no bytes past the area, and a failed write leaves the old file whole.
    pc::FileReplacement file;
    if (!file.open(kImageFileName)) {
        report_open_failure(s);
        note_failure(s);
        return;
    }
    if (!file.write(s.image()) || !file.commit()) {
        s.pc.print("\n Fail to write ESCD.DAT!!\n");
        note_failure(s);
        return;
    }
    s.pc.print("\n ESCD.DAT created successfully!!\n");
}

void load_image_file(Session& s) {
    // Only the first area's worth counts: bytes past it are not the area's.
    const pc::InputFile file = pc::read_input_file(kImageFileName, kAreaSize);
    using Status = pc::InputFile::Status;
    if (file.status == Status::cannot_open) {
        report_open_failure(s);
        note_failure(s);
        return;
    }
    if (file.status == Status::read_failed || file.bytes.size() != kAreaSize) {
        refuse_load(s, file.status == Status::read_failed
                           ? "\n  Error: Can not read file!  \n"
                           : "\n  Error: ESCD.DAT is shorter than 256 bytes!  \n");
        return;
    }
    std::ranges::copy(file.bytes, s.image().begin());
    if (store_image(s)) s.pc.print("\n Program Ostrel Data Area from ESCD.DAT successfully!!\n");
}

}  // namespace dovel
