// The notebook's embedded controller as the host sees it on its command/status and data
// ports: command 4Eh reads a byte of the product data area, 4Dh writes one and answers a
// status byte. The answer appears in the data port after a latency counted in status polls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/ports.h"
#include "vnotebook/device.h"
#include "vnotebook/machine.h"
#include "vnotebook/properties.h"

namespace vnotebook {

// The `ec.fault` property: how the controller misbehaves for a whole run.
struct EcFault {
    enum class Kind : uint8_t { none, no_answer, late, resend, status, stick };
    Kind kind = Kind::none;
    uint32_t n = 0;  // late: polls; resend: exchanges; status: the byte; stick: the offset

    // "none", "no-answer", "late=N", "resend=N", "status=XX", "stick=OFF", any case, numbers
    // hexadecimal; nullopt for anything else.
    static std::optional<EcFault> parse(std::string_view text);
    std::string format() const;
};

// The controller's properties: ec.fault and ec.latency.
std::span<const PropertyDeclaration> embedded_controller_properties();

class EmbeddedController final : public Device {
  public:
    static constexpr uint8_t kReadByte = 0x4E;
    static constexpr uint8_t kWriteByte = 0x4D;
    static constexpr uint8_t kOutputFull = 0x01;  // status bit 0: a byte waits in the data port
    static constexpr uint8_t kInputFull = 0x02;   // status bit 1: the controller has not taken it
    static constexpr uint8_t kAccepted = 0x00;
    static constexpr uint8_t kResend = 0xFE;

    // latency: status polls that still show the output buffer empty before an answer.
    EmbeddedController(Machine& machine, EcFault fault, unsigned latency,
                       uint16_t command_port = pc::ports::kEcCommand,
                       uint16_t data_port = pc::ports::kEcData);

    bool claims(uint16_t port) const { return port == command_port_ || port == data_port_; }

    // Inline: the board reaches the controller by a direct call, and its status polls are
    // most of a run's port accesses.
    uint8_t read8(uint16_t port) override {
        if (port == command_port_) return status();
        if (port != data_port_) return kFloating8;
        s_.output_full = false;
        return s_.data;
    }
    void write8(uint16_t port, uint8_t value) override;

  private:
    enum class Phase : uint8_t { idle, read_offset, write_offset, write_value };

    struct State {
        Phase phase = Phase::idle;
        uint8_t offset = 0;
        // What the data port gives: the last answer; before any, nothing drives the port and
        // it floats high.
        uint8_t data = kFloating8;
        bool answering = false;  // an answer is on its way to the data port
        uint8_t answer = 0;      // which
        bool output_full = false;
        bool input_full = false;
        unsigned polls_left = 0;
        uint32_t resends_left = 0;
    };

    // The controller takes a written byte by the time the host has seen it busy once, and an
    // answer reaches the data port after `latency_` polls have seen the output buffer empty.
    uint8_t status() {
        if (s_.answering && !s_.output_full) {
            if (s_.polls_left == 0) {
                s_.data = s_.answer;
                s_.answering = false;
                s_.output_full = true;
            } else {
                --s_.polls_left;
            }
        }
        const uint8_t st = (s_.output_full ? kOutputFull : 0) | (s_.input_full ? kInputFull : 0);
        s_.input_full = false;
        return st;
    }
    void command(uint8_t cmd);
    void data(uint8_t value);
    uint8_t write_exchange(uint8_t value);
    void answer(uint8_t value);

    Machine& machine_;
    const EcFault fault_;
    const unsigned latency_;
    const uint16_t command_port_;
    const uint16_t data_port_;
    State s_;
};

}  // namespace vnotebook
