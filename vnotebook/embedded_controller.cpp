/*
 * Plays a two-port controller as a state machine that the host drives by writes and polls. A
 * command byte picks the phase, and the data bytes after it complete the exchange, which queues an
 * answer. The status polls in the header count that answer down and move it to the data port. The
 * configured fault changes the latency, the bytes kept or the status answered.
 */
#include "vnotebook/embedded_controller.h"

#include <string>

#include "vnotebook/properties.h"

namespace vnotebook {

namespace {

struct FaultForm {
    std::string_view name;
    EcFault::Kind kind;
    uint32_t max;  // largest argument; 0: the form takes none
    int width;     // digits of the argument's canonical form
};

// parse() and format() both walk this table, so a kind without a row could not be parsed and would
// print as "none".
constexpr FaultForm kFaultForms[] = {
    {"none", EcFault::Kind::none, 0, 0},
    {"no-answer", EcFault::Kind::no_answer, 0, 0},
    {"late", EcFault::Kind::late, 0xFFFFFFFFu, 1},
    {"resend", EcFault::Kind::resend, 0xFFFFFFFFu, 1},
    {"status", EcFault::Kind::status, 0xFF, 2},
    {"stick", EcFault::Kind::stick, 0xFF, 2},
};

constexpr PropertyDeclaration kProperties[] = {
    {"ec.fault", "none",
     "embedded controller fault: none, no-answer, late=N (answer after N polls), resend=N "
     "(first N writes answer FEh), status=XX (writes answer XX), stick=OFF (writes at OFF lost)",
     canonical<EcFault>},
    {"ec.latency", "2", "status-port polls before the embedded controller's answer is ready",
     canonical<HexNumber>},
};

}  // namespace

std::optional<EcFault> EcFault::parse(std::string_view text) {
    const size_t eq = text.find('=');
    const std::string_view name = text.substr(0, eq);
    for (const FaultForm& form : kFaultForms) {
        if (!equal_ignoring_case(form.name, name)) continue;
        if (form.max == 0) {
            if (eq != std::string_view::npos) return std::nullopt;
            return EcFault{form.kind, 0};
        }
        if (eq == std::string_view::npos) return std::nullopt;
        const auto n = parse_hex(text.substr(eq + 1), form.max);
        if (!n) return std::nullopt;
        return EcFault{form.kind, *n};
    }
    return std::nullopt;
}

std::string EcFault::format() const {
    for (const FaultForm& form : kFaultForms) {
        if (form.kind != kind) continue;
        if (form.max == 0) return std::string(form.name);
        // Padding gives one spelling per value: "status=5" parses to 5 and prints as "status=05".
        return std::string(form.name) + "=" + format_hex(n, form.width);
    }
    return "none";
}

std::span<const PropertyDeclaration> embedded_controller_properties() {
    return kProperties;
}

// A late fault replaces the latency, it does not add to it: late=0 has the answer ready at the
// first poll.
EmbeddedController::EmbeddedController(Machine& machine, EcFault fault, unsigned latency,
                                       uint16_t command_port, uint16_t data_port)
    : machine_(machine),
      fault_(fault),
      latency_(fault.kind == EcFault::Kind::late ? fault.n : latency),
      command_port_(command_port),
      data_port_(data_port) {
    if (fault_.kind == EcFault::Kind::resend) s_.resends_left = fault_.n;
}

void EmbeddedController::write8(uint16_t port, uint8_t value) {
    if (!claims(port)) return;
    s_.input_full = true;
    if (port == command_port_)
        command(value);
    else
        data(value);
}

void EmbeddedController::command(uint8_t cmd) {
    // A new command drops an answer still on its way, but a byte already in the data port stays
    // there to be read.
    s_.answering = false;
    switch (cmd) {
        case kReadByte: s_.phase = Phase::read_offset; break;
        case kWriteByte: s_.phase = Phase::write_offset; break;
        default: s_.phase = Phase::idle; break;
    }
}

void EmbeddedController::data(uint8_t value) {
    // A controller that does not answer is not listening either: it keeps nothing.
    if (fault_.kind == EcFault::Kind::no_answer) return;
    switch (s_.phase) {
        case Phase::idle: return;
        case Phase::read_offset:
            s_.phase = Phase::idle;
            answer(machine_.area_byte(value));
            return;
        case Phase::write_offset:
            s_.offset = value;
            s_.phase = Phase::write_value;
            return;
        case Phase::write_value:
            s_.phase = Phase::idle;
            answer(write_exchange(value));
            return;
    }
}

// Decides the status of one write exchange; an accepted byte is in the machine's area (and
// so on disk) before the status can be seen.
uint8_t EmbeddedController::write_exchange(uint8_t value) {
    // Resends come before the other outcomes and keep nothing. The phase is already idle, so the
    // host must start again from the command: with resend=2 the third full exchange stores its
    // byte.
    if (s_.resends_left > 0) {
        --s_.resends_left;
        return kResend;
    }
    // status=00 is no fault at all: an accepted write is always kept.
    if (fault_.kind == EcFault::Kind::status && fault_.n != kAccepted)
        return static_cast<uint8_t>(fault_.n);
    // The host sees success, and only reading the offset back shows the old byte.
    if (fault_.kind == EcFault::Kind::stick && s_.offset == fault_.n) return kAccepted;
    machine_.write_area_byte(s_.offset, value);
    return kAccepted;
}

void EmbeddedController::answer(uint8_t value) {
    s_.answering = true;
    s_.answer = value;
    // status() tests for zero before it counts down, so 2 gives two empty polls and the byte on
    // the third. Counting waits while an earlier byte is still unread.
    s_.polls_left = latency_;
}

}  // namespace vnotebook
