// The product data area, one byte at a time, through the embedded controller's command
// ports. Every transfer runs with interrupts masked and the keyboard controller's
// interfaces disabled; every write is read back until it holds.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace tesskar {

// One loop bound. It has no default, so a limits table that leaves a bound out does not
// compile instead of quietly keeping some other value.
struct Bound {
    constexpr Bound(int v) : value(v) {}  // implicit: bounds are written as plain numbers
    constexpr operator int() const { return value; }
    int value;
};

// The loop bounds of the controller exchange. One table, so tests can shrink it.
struct EcLimits {
    Bound write_attempts;     // write, read back, compare, per eeprom_write_byte
    Bound write_sends;        // sends of one write exchange while the status is FEh
    Bound fe_reads;           // reads of the data port in one read exchange while it gives FEh
    Bound output_polls;       // polls of the output-buffer bit per poll_output_full
    Bound answer_waits;       // calls of poll_output_full while waiting for an answer
    Bound flush_polls;        // polls of the output-buffer bit in flush_ec_output
    Bound delay_writes;       // writes to the delay port per standard delay
    Bound input_empty_polls;  // polls of an input-buffer bit before a command is sent anyway
    // Calls of poll_output_full in a wait before the controller has answered once in this
    // run: a controller silent from the start is given up after about a second, not after
    // the whole wait (72 minutes a byte).
    Bound first_answer_waits;
};

inline constexpr EcLimits kEcLimits = {
    .write_attempts = 1000,
    .write_sends = 1000,
    .fe_reads = 3,
    .output_polls = 65536,
    .answer_waits = 65535,
    .flush_polls = 65536,
    .delay_writes = 100,
    .input_empty_polls = 65536,
    .first_answer_waits = 16,
};

// The limits in force; the design's values unless a test changed them.
EcLimits& ec_limits();

inline constexpr uint8_t kWriteFailed = 0xFE;

// Forgets what an earlier run learnt of the controller; called at program entry. Within a
// run, once an answer wait has run out the controller is taken as absent: every later wait
// polls once, and a write gives up after its first unanswered exchange.
void reset_controller_presence();

uint8_t eeprom_read_byte(pc::Pc& pc, uint16_t offset);
// 0 once the byte reads back as value; kWriteFailed, with the failure message printed, after
// the last unconfirmed attempt or an unanswered one.
uint8_t eeprom_write_byte(pc::Pc& pc, uint16_t offset, uint8_t value);

}  // namespace tesskar
