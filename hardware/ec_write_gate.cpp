/*
 * Follows the write exchange as a small state machine: holds_out moves it forward with each byte
 * the program writes, and answer_in ends it when the program reads the data port.
 */
#include "hardware/ec_write_gate.h"

namespace hardware {

bool EcWriteGate::holds_out(uint16_t port, uint8_t value) {
    if (port == kCommandPort) {
        // Any command restarts the tracking, so one other than 4Dh drops a held exchange and goes
        // through to the controller.
        state_ = value == kWriteCommand ? State::offset : State::idle;
        return state_ == State::offset;
    }
    if (port != kDataPort) return false;
    switch (state_) {
        case State::offset: state_ = State::value; return true;
        case State::value: state_ = State::answer; return true;
        case State::answer: return true;  // nothing more belongs to the exchange
        case State::idle: return false;
    }
    return false;
}

std::optional<uint8_t> EcWriteGate::answer_in(uint16_t port) {
    if (state_ == State::idle) return std::nullopt;
    // Polling the status leaves the state alone; only the data read below finishes the exchange.
    if (port == kCommandPort) return state_ == State::answer ? kAnswerWaiting : kTakingBytes;
    if (port != kDataPort) return std::nullopt;
    if (state_ != State::answer) return std::nullopt;
    state_ = State::idle;
    return kRefusedStatus;
}

}  // namespace hardware
