#include "kordu/bios_image.h"

#include <cstdio>

#include "kordu/exit_codes.h"

namespace kordu {

namespace {

constexpr long kImageAreaOffset = 0x10100;

}  // namespace

void From_Buffer_To_BIOS(Session& s, const char* filename) {
    std::FILE* f = std::fopen(filename, "r+b");
    if (!f) {
        s.pc.print(" Can not open the file !! /n");
        return;
    }
    auto area = s.rom.area();
    bool written = std::fseek(f, kImageAreaOffset, SEEK_SET) == 0 &&
                   std::fwrite(area.data(), 1, area.size(), f) == area.size();
    if (std::fclose(f) != 0 || !written) {
        s.pc.print(" Can not write the file !! \n");
        s.pc.exit(kExitFailure);
    }
}

}  // namespace kordu
