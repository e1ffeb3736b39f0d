// A port bus for backend tests: records every access in order and answers reads from a table
// of port values (FFh, as an undriven bus, where none is set).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hardware/port_bus.h"

namespace hwtest {

struct FakeBus : hardware::PortBus {
    std::map<uint16_t, uint32_t> values;
    std::vector<std::string> log;  // "in8 0060", "out32 0cfc 12345678"

    uint8_t in8(uint16_t port) override { return static_cast<uint8_t>(read(8, port)); }
    uint16_t in16(uint16_t port) override { return static_cast<uint16_t>(read(16, port)); }
    uint32_t in32(uint16_t port) override { return read(32, port); }
    void out8(uint16_t port, uint8_t v) override { write(8, port, v); }
    void out16(uint16_t port, uint16_t v) override { write(16, port, v); }
    void out32(uint16_t port, uint32_t v) override { write(32, port, v); }

  private:
    uint32_t read(int bits, uint16_t port) {
        char line[32];
        std::snprintf(line, sizeof line, "in%d %04x", bits, port);
        log.emplace_back(line);
        const auto v = values.find(port);
        return v == values.end() ? 0xFFFFFFFFu >> (32 - bits) : v->second;
    }
    void write(int bits, uint16_t port, uint32_t v) {
        char line[40];
        std::snprintf(line, sizeof line, "out%d %04x %x", bits, port, unsigned(v));
        log.emplace_back(line);
    }
};

}  // namespace hwtest
