// Holds the embedded controller's write-byte exchange back from the real controller in a dry
// run. The program's traffic on ports 62h/66h is watched: from the write command (4Dh on
// 66h) on, the offset and value bytes are not sent, the status port reads as a controller that
// has taken them and holds an answer, and the data port answers a status byte that is neither
// "accepted" (00h) nor "resend" (FEh). The exchange then ends, so the program sees an
// ordinary refusal. Everything else (the read exchange included) goes to the controller.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/ports.h"

namespace hardware {

class EcWriteGate {
  public:
    static constexpr uint16_t kCommandPort = pc::ports::kEcCommand;
    static constexpr uint16_t kDataPort = pc::ports::kEcData;
    static constexpr uint8_t kWriteCommand = 0x4D;
    static constexpr uint8_t kRefusedStatus = 0xFF;  // what a bus nobody drives reads
    static constexpr uint8_t kAnswerWaiting = 0x01;  // output buffer full, input buffer empty
    static constexpr uint8_t kTakingBytes = 0x00;    // both buffers empty

    // True when this write must not reach the port.
    bool holds_out(uint16_t port, uint8_t value);
    // The value a read is given instead of reaching the port, while an exchange is held.
    std::optional<uint8_t> answer_in(uint16_t port);

  private:
    enum class State : uint8_t { idle, offset, value, answer };
    State state_ = State::idle;
};

}  // namespace hardware
