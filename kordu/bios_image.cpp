#include "kordu/bios_image.h"

#include <algorithm>

#include "kordu/exit_codes.h"
#include "pc/safe_file.h"

namespace kordu {

namespace {

constexpr size_t kImageAreaOffset = 0x10100;
// The largest BIOS image patched: flash parts of these notebooks hold far less.
constexpr size_t kImageCap = 64 << 20;

}  // namespace

void From_Buffer_To_BIOS(Session& s, const char* filename) {
    // The image is patched in a copy that then replaces it, so a failed write leaves the old
    // image whole. A file shorter than the area's place gains zero bytes up to it, as a write
    // past a file's end does.
    pc::InputFile image = pc::read_input_file(filename, kImageCap);
    const auto area = s.rom.area();
    if (image.status == pc::InputFile::Status::ok) {
        std::string& bytes = image.bytes;
        bytes.resize(std::max(bytes.size(), kImageAreaOffset + area.size()));
        std::ranges::copy(area, bytes.begin() + kImageAreaOffset);
        const auto written = pc::replace_file(filename, bytes);
        if (written == pc::ReplaceStatus::ok) return;
        if (written == pc::ReplaceStatus::write_failed) {
            s.pc.print(" Can not write the file !! \n");
            s.pc.exit(kExitFailure);
        }
    }
    s.pc.print(" Can not open the file !! /n");
}

}  // namespace kordu
