// tesskar's controller waits, shrunk so a run that writes the whole store stays quick. The
// exchange itself (commands, retries, read-back, the bounds being reached) is unchanged.
#pragma once

#include "tesskar/ec_eeprom.h"

namespace fuzz {

inline void quick_controller_waits() {
    tesskar::ec_limits() = {20, 20, 3, 8, 8, 8, 1, 64};
}

}  // namespace fuzz
