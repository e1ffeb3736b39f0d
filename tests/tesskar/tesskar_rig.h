// Helpers shared by the tesskar tests: running the tool on a rig, looking at screen rows,
// the store and the trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tesskar/ec_eeprom.h"
#include "tesskar/tesskar.h"
#include "tests/support/rig.h"

namespace tesskar_test {

// Rows that a screen must show exactly (trailing blanks trimmed).
using Rows = std::vector<std::pair<int, std::string>>;

inline void expect_rows(const rig::Rig& r, const Rows& rows) {
    for (const auto& [row, text] : rows) EXPECT_EQ(r.row(row), text) << "row " << row;
}

inline rig::RunResult run(rig::Rig& r, std::string_view keys,
                          const std::vector<std::string>& args = {}) {
    r.keys(keys);
    return r.run(tesskar::main, "tesskar", args);
}

// The trace without times, each run of status polls of one port folded into "poll PORT".
inline std::vector<std::string> port_events(const std::string& trace) {
    std::vector<std::string> events;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::string event = line.substr(line.find(' ') + 1);
        for (const char* port : {"0064", "0066"}) {
            if (event.rfind(std::string("in ") + port, 0) == 0) event = std::string("poll ") + port;
        }
        if (event.rfind("poll", 0) == 0 && !events.empty() && events.back() == event) continue;
        events.push_back(event);
    }
    return events;
}

// Shrinks the controller's loop bounds for one test and puts the design's back afterwards.
class ShrunkLimits {
  public:
    explicit ShrunkLimits(tesskar::EcLimits limits) { tesskar::ec_limits() = limits; }
    ~ShrunkLimits() { tesskar::ec_limits() = tesskar::kEcLimits; }
};

inline constexpr tesskar::EcLimits kSmallLimits = {.write_attempts = 5,
                                                   .write_sends = 4,
                                                   .fe_reads = 3,
                                                   .output_polls = 8,
                                                   .answer_waits = 6,
                                                   .flush_polls = 8,
                                                   .delay_writes = 2,
                                                   .input_empty_polls = 8,
                                                   .first_answer_waits = 16};

}  // namespace tesskar_test
