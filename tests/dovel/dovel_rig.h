// A machine for the dovel tests: run either edition on it with arguments and keys, then read
// the screen, the area, the console text and the firmware requests in the trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dovel/dovel.h"
#include "tests/support/rig.h"

namespace dovel_test {

enum class Edition { dovel, dovel14 };

inline constexpr int kNoMoreKeys = 125;

class DovelRig : public rig::Rig {
  public:
    explicit DovelRig(std::string_view profile = "default") : Rig(profile) {}

    rig::RunResult run_edition(Edition edition, const std::vector<std::string>& args = {},
                               std::string_view key_script = "") {
        if (!key_script.empty()) keys(key_script);
        return edition == Edition::dovel ? run(dovel::main, "dovel", args)
                                         : run(dovel::main14, "dovel14", args);
    }
    rig::RunResult dovel(const std::vector<std::string>& args = {},
                         std::string_view key_script = "") {
        return run_edition(Edition::dovel, args, key_script);
    }
    rig::RunResult dovel14(const std::vector<std::string>& args = {},
                           std::string_view key_script = "") {
        return run_edition(Edition::dovel14, args, key_script);
    }

    void signature(std::string_view sig) { set("rom.signature", sig); }
    using Rig::poke;
    void poke(uint8_t offset, std::initializer_list<uint8_t> bytes) {
        machine().write_area(offset, std::span(bytes.begin(), bytes.size()));
    }
    uint8_t byte(uint8_t offset) { return machine().area_byte(offset); }

    // Rows first..first+count-1 of the final screen.
    std::vector<std::string> rows(int first, int count) const {
        std::vector<std::string> out;
        for (int r = first; r < first + count; ++r) out.push_back(row(r));
        return out;
    }
    // The trace lines of one firmware function ("5F01", "5F04").
    std::vector<std::string> requests(std::string_view function) const {
        return events("int 15 AX=" + std::string(function));
    }
};

// A blank-padded field value.
inline std::string padded(std::string_view text, size_t n) {
    std::string s(text.substr(0, n));
    s.resize(n, ' ');
    return s;
}

}  // namespace dovel_test
