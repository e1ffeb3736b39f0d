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
    void poke(uint8_t offset, std::string_view text) {
        machine().write_area(offset,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    void poke(uint8_t offset, std::initializer_list<uint8_t> bytes) {
        machine().write_area(offset, std::span(bytes.begin(), bytes.size()));
    }
    uint8_t byte(uint8_t offset) { return machine().area_byte(offset); }
    std::string text_at(uint8_t offset, size_t n) {
        const auto area = machine().area();
        return std::string(area.begin() + offset, area.begin() + offset + n);
    }

    // Rows first..first+count-1 of the final screen.
    std::vector<std::string> rows(int first, int count) const {
        std::vector<std::string> out;
        for (int r = first; r < first + count; ++r) out.push_back(row(r));
        return out;
    }
    // The trace lines of one firmware function ("5F01", "5F04").
    std::vector<std::string> requests(std::string_view function) const {
        std::vector<std::string> out;
        const std::string t = trace(), needle = "int 15 AX=" + std::string(function);
        for (size_t at = 0; at < t.size();) {
            const size_t end = std::min(t.find('\n', at), t.size());
            const std::string line = t.substr(at, end - at);
            // A run of identical requests is one line ending in " (xN)".
            const size_t run = line.rfind(" (x");
            const size_t n = run == std::string::npos ? 1 : std::stoul(line.substr(run + 3));
            if (line.find(needle) != std::string::npos) out.insert(out.end(), n, line);
            at = end + 1;
        }
        return out;
    }
};

// A blank-padded field value.
inline std::string padded(std::string_view text, size_t n) {
    std::string s(text.substr(0, n));
    s.resize(n, ' ');
    return s;
}

}  // namespace dovel_test
