#include "dovel/session.h"

#include <algorithm>

#include "dovel/console.h"

namespace dovel {

void image_loaded(Session& s) {
    std::ranges::copy(s.image(), s.stored.begin());
}

bool store_image(Session& s) {
    const BiosStatus status = store_area_image(s.store);
    if (!status.failed) {
        std::ranges::copy(s.image(), s.stored.begin());
        return true;
    }
    std::ranges::copy(s.stored, s.image().begin());
    if (s.command_line_mode) {
        s.pc.printf("\nFail to write EEPROM data area! (error %02Xh)", status.code);
        s.pc.exit(kFailureStatus);
    }
    s.pc.clrscr();
    s.pc.printf("\nFail to write EEPROM data area! (error %02Xh)\n", status.code);
    s.pc.print("\nPress any key to return to Main Menu:");
    wait_for_key(s.pc);
    return false;
}

}  // namespace dovel
