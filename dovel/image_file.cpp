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

// The reason a load is refused, waited on like an open failure.
void report_refusal(Session& s, const char* message) {
    s.pc.print(message);
    wait_for_key(s.pc);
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
        return;
    }
    const auto image = s.image();
    const size_t written = std::fwrite(image.data(), 1, image.size(), file.get());
    const bool failed = written != image.size() || std::fflush(file.get()) != 0;
    const bool closed = std::fclose(file.release()) == 0;
    s.pc.print(failed || !closed ? "\n Fail to write ESCD.DAT!!\n"
                                 : "\n ESCD.DAT created successfully!!\n");
}

void load_image_file(Session& s) {
    File file(std::fopen(kImageFileName, "rb"));
    if (!file) {
        report_open_failure(s);
        return;
    }
    // One byte more than the area tells a longer file from an exact one.
    std::array<uint8_t, kAreaSize + 1> bytes{};
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    const bool read_error = std::ferror(file.get()) != 0;
    file.reset();
    if (read_error) {
        report_refusal(s, "\n  Error: Can not read file!  \n");
        return;
    }
    if (count != kAreaSize) {
        report_refusal(s, "\n  Error: ESCD.DAT is not a 256-byte image!  \n");
        return;
    }
    std::copy_n(bytes.begin(), kAreaSize, s.image().begin());
    if (store_image(s)) s.pc.print("\n Program Ostrel Data Area from ESCD.DAT successfully!!\n");
}

}  // namespace dovel
