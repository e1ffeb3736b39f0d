// tesskar's controller waits, shrunk so a run that writes the whole store stays quick. The
// exchange itself (commands, retries, read-back, the bounds being reached) is unchanged.
#pragma once

#include "tesskar/ec_eeprom.h"

namespace fuzz {

inline void quick_controller_waits() {
    tesskar::ec_limits() = {.write_attempts = 20,
                            .write_sends = 20,
                            .fe_reads = 3,
                            .output_polls = 8,
                            .answer_waits = 8,
                            .flush_polls = 8,
                            .delay_writes = 1,
                            .input_empty_polls = 64,
                            .first_answer_waits = 16};
}

}  // namespace fuzz
