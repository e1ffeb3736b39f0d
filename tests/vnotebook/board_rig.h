// A board on an in-memory machine, driven port by port as a tool would drive it, with the
// trace kept in memory.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/trace.h"
#include "vnotebook/board.h"
#include "vnotebook/machine.h"

namespace board_test {

struct Board {
    explicit Board(std::string_view profile = "default",
                   const std::vector<std::pair<std::string, std::string>>& props = {})
        : machine(vnotebook::Machine::in_memory(profile)) {
        for (const auto& [k, v] : props) machine->set(k, v);
        trace = std::make_unique<pc::Trace>(trace_text);
        board = std::make_unique<vnotebook::Board>(*machine, trace.get());
    }

    std::string trace_lines() {
        trace->flush();
        return trace_text.str();
    }

    uint8_t in(uint16_t port) { return board->in8(port); }
    void out(uint16_t port, uint8_t v) { board->out8(port, v); }

    std::unique_ptr<vnotebook::Machine> machine;
    pc::StringOut trace_text;
    std::unique_ptr<pc::Trace> trace;
    std::unique_ptr<vnotebook::Board> board;
};

}  // namespace board_test
