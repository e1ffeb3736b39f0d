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

    uint8_t read8(uint16_t port) override;
    void write8(uint16_t port, uint8_t value) override;

  private:
    enum class Phase : uint8_t { idle, read_offset, write_offset, write_value };

    struct State {
        Phase phase = Phase::idle;
        uint8_t offset = 0;
        // What the data port gives: the last answer; before any, nothing drives the port and
        // it floats high.
        uint8_t data = kFloating8;
        std::optional<uint8_t> pending;  // an answer not yet in the data port
        unsigned polls_left = 0;
        bool output_full = false;
        bool input_full = false;
        uint32_t resends_left = 0;
    };

    uint8_t status();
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
