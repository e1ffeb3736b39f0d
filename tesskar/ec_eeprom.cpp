#include "tesskar/ec_eeprom.h"

#include <algorithm>

#include "pc/ports.h"
#include "tesskar/console.h"

namespace tesskar {
namespace {

constexpr uint8_t kOutputFull = 0x01;
constexpr uint8_t kInputFull = 0x02;

constexpr uint8_t kKbcDisableKeyboard = 0xAD;
constexpr uint8_t kKbcDisableAux = 0xA7;
constexpr uint8_t kKbcEnableAux = 0xA8;
constexpr uint8_t kKbcEnableKeyboard = 0xAE;

constexpr uint8_t kEcReadByte = 0x4E;
constexpr uint8_t kEcWriteByte = 0x4D;
constexpr uint8_t kStatusResend = 0xFE;
constexpr uint8_t kStatusAccepted = 0x00;

// The design polls without limit here; a controller that never takes its input would hang a
// batch run, so the wait is bounded and the byte is sent when the bound runs out.
void wait_input_empty(pc::Pc& pc, uint16_t status_port) {
    const int polls = ec_limits().input_empty_polls;
    for (int i = 0; i < polls; ++i) {
        if (!(pc.inb(status_port) & kInputFull)) return;
    }
}

void send(pc::Pc& pc, uint16_t status_port, uint16_t port, uint8_t value) {
    wait_input_empty(pc, status_port);
    pc.outb(port, value);
}

void quiesce_keyboard(pc::Pc& pc) {
    pc.cli();
    send(pc, pc::ports::kKeyboardCommand, pc::ports::kKeyboardCommand, kKbcDisableKeyboard);
    send(pc, pc::ports::kKeyboardCommand, pc::ports::kKeyboardCommand, kKbcDisableAux);
}

void restore_keyboard(pc::Pc& pc) {
    send(pc, pc::ports::kKeyboardCommand, pc::ports::kKeyboardCommand, kKbcEnableAux);
    send(pc, pc::ports::kKeyboardCommand, pc::ports::kKeyboardCommand, kKbcEnableKeyboard);
    pc.sti();
}

void io_delay(pc::Pc& pc) {
    const int writes = ec_limits().delay_writes;
    if (writes > 0) pc.outb_repeated(pc::ports::kDelay, 0x00, static_cast<uint32_t>(writes));
}

bool poll_output_full(pc::Pc& pc) {
    const int polls = ec_limits().output_polls;
    for (int i = 0; i < polls; ++i) {
        if (pc.inb(pc::ports::kEcCommand) & kOutputFull) return true;
    }
    return false;
}

// What this run has learnt of the controller: until it first answers, a wait is cut short;
// once it has answered, it gets the whole wait; once a wait has run out, it is taken as
// absent and each later wait is a single poll, until a late answer shows it is there.
enum class Presence : uint8_t { unknown, answering, absent };
Presence g_presence = Presence::unknown;

// True when a byte was waiting: an answer that came after its exchange's wait ran out. The
// controller answers after all, so it gets the whole wait from now on.
bool flush_ec_output(pc::Pc& pc) {
    bool waiting = false;
    const int polls = ec_limits().flush_polls;
    for (int i = 0; i < polls; ++i) {
        if (!(pc.inb(pc::ports::kEcCommand) & kOutputFull)) break;
        waiting = true;
    }
    pc.inb(pc::ports::kEcData);
    if (waiting) g_presence = Presence::answering;
    return waiting;
}

// Bounded: when the controller stays silent the exchange goes on and takes what port 62h has.
// False then: that byte is a stale one, left from an earlier answer.
bool wait_answer(pc::Pc& pc) {
    if (g_presence == Presence::absent) return pc.inb(pc::ports::kEcCommand) & kOutputFull;
    const EcLimits& limits = ec_limits();
    const int waits = g_presence == Presence::answering
                          ? limits.answer_waits
                          : std::min(limits.answer_waits, limits.first_answer_waits);
    for (int i = 0; i < waits; ++i) {
        if (poll_output_full(pc)) {
            g_presence = Presence::answering;
            return true;
        }
        io_delay(pc);
    }
    g_presence = Presence::absent;
    return false;
}

uint8_t ec_read_cycle(pc::Pc& pc, uint8_t command, uint16_t offset, bool& answered) {
    send(pc, pc::ports::kEcCommand, pc::ports::kEcCommand, command);
    send(pc, pc::ports::kEcCommand, pc::ports::kEcData, static_cast<uint8_t>(offset));
    answered = wait_answer(pc);
    uint8_t result = pc.inb(pc::ports::kEcData);
    for (int reads = 1; result == kStatusResend;) {
        io_delay(pc);
        if (reads >= ec_limits().fe_reads) break;
        result = pc.inb(pc::ports::kEcData);
        ++reads;
    }
    io_delay(pc);
    io_delay(pc);
    return result;
}

uint8_t ec_write_cycle(pc::Pc& pc, uint8_t command, uint16_t offset, uint8_t value,
                       bool& answered) {
    uint8_t status = kStatusResend;
    for (int sends = 0; sends < ec_limits().write_sends; ++sends) {
        send(pc, pc::ports::kEcCommand, pc::ports::kEcCommand, command);
        send(pc, pc::ports::kEcCommand, pc::ports::kEcData, static_cast<uint8_t>(offset));
        send(pc, pc::ports::kEcCommand, pc::ports::kEcData, value);
        answered = wait_answer(pc);
        status = pc.inb(pc::ports::kEcData);
        if (status != kStatusResend) {
            io_delay(pc);
            io_delay(pc);
            return status;
        }
        io_delay(pc);
    }
    return status;
}

}  // namespace

EcLimits& ec_limits() {
    static EcLimits limits = kEcLimits;
    return limits;
}

void reset_controller_presence() {
    g_presence = Presence::unknown;
}

uint8_t eeprom_read_byte(pc::Pc& pc, uint16_t offset) {
    quiesce_keyboard(pc);
    (void)flush_ec_output(pc);
    bool answered = false;
    uint8_t result = ec_read_cycle(pc, kEcReadByte, offset, answered);
    // An answer later than the wait is this exchange's, never the next one's: it is discarded
    // and the exchange made again with the whole wait.
    if (!answered && flush_ec_output(pc)) result = ec_read_cycle(pc, kEcReadByte, offset, answered);
    restore_keyboard(pc);
    return result;
}

uint8_t eeprom_write_byte(pc::Pc& pc, uint16_t offset, uint8_t value) {
    quiesce_keyboard(pc);
    uint8_t status = kStatusAccepted;
    bool confirmed = false;
    // A status or a read-back the controller never answered is a stale byte of port 62h: it
    // can neither accept the write nor confirm it. Nor can a further attempt succeed, so an
    // unanswered exchange ends the attempts, unless its answer turns up late.
    bool answered = true;
    for (int attempt = 0; attempt < ec_limits().write_attempts && !confirmed && answered;
         ++attempt) {
        (void)flush_ec_output(pc);
        status = ec_write_cycle(pc, kEcWriteByte, offset, value, answered);
        if (answered && status == kStatusAccepted) {
            (void)flush_ec_output(pc);
            status = ec_read_cycle(pc, kEcReadByte, offset, answered);
            confirmed = answered && status == value;
        }
        // A late answer is discarded, and the controller that gave it is worth another attempt.
        if (!answered) answered = flush_ec_output(pc);
        if (!confirmed) io_delay(pc);
    }
    if (!confirmed) {
        // The status goes out as a signed byte widened to 16 bits: FEh prints as fffe.
        const auto shown = static_cast<uint16_t>(static_cast<int8_t>(status));
        print(pc, "\nwrite error status:%x", static_cast<unsigned>(shown));
    }
    restore_keyboard(pc);
    return confirmed ? 0 : kWriteFailed;
}

}  // namespace tesskar
