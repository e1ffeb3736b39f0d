#include "dovel/image_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "dovel/console.h"

namespace dovel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// On the command line a file not saved or loaded ends the run with the failure status, so
// that a batch file can tell; in the menu the message has been seen and the menu goes on.
void end_if_command_line(Session& s) {
    if (s.command_line_mode) s.pc.exit(kFailureStatus);
}

// The reason a load is refused, waited on like an open failure.
void refuse_load(Session& s, const char* message) {
    s.pc.print(message);
    wait_for_key(s.pc);
    end_if_command_line(s);
}

}  // namespace

void report_open_failure(Session& s) {
    s.pc.print("\n  Error: Can not open file!  \n");
    wait_for_key(s.pc);
}

void save_image_file(Session& s) {
    // "wb" truncates: a longer file left from elsewhere must not keep bytes past the area.
    File file(std::fopen(kImageFileName, "wb"));
    if (!file) {
        report_open_failure(s);
        end_if_command_line(s);
        return;
    }
    const auto image = s.image();
    const size_t written = std::fwrite(image.data(), 1, image.size(), file.get());
    const bool failed = written != image.size() || std::fflush(file.get()) != 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (failed || !closed) {
        s.pc.print("\n Fail to write ESCD.DAT!!\n");
        end_if_command_line(s);
        return;
    }
    s.pc.print("\n ESCD.DAT created successfully!!\n");
}

void load_image_file(Session& s) {
    File file(std::fopen(kImageFileName, "rb"));
    if (!file) {
        report_open_failure(s);
        end_if_command_line(s);
        return;
    }
    // Only the first area's worth counts: bytes past it are not the area's.
    std::array<uint8_t, kAreaSize> bytes{};
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    const bool read_error = std::ferror(file.get()) != 0;
    file.reset();
    if (read_error || count != kAreaSize) {
        refuse_load(s, read_error ? "\n  Error: Can not read file!  \n"
                                  : "\n  Error: ESCD.DAT is shorter than 256 bytes!  \n");
        return;
    }
    std::ranges::copy(bytes, s.image().begin());
    if (store_image(s)) s.pc.print("\n Program Ostrel Data Area from ESCD.DAT successfully!!\n");
}

}  // namespace dovel
