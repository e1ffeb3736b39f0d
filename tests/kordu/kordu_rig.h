// Helpers for kordu's tests: screen frames from a run's transcript, area snapshots, counts of
// trace lines, and an entry that runs a test body on the platform.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "tests/support/rig.h"

namespace kordu_test {

// Rows of frame n (0-based) of the last run, trailing blanks trimmed; the frame's header
// line ("--- screen ...") is element 25.
inline std::vector<std::string> frame(const rig::Rig& r, int n) {
    std::istringstream in(r.transcript());
    std::vector<std::string> rows;
    std::string header;
    int index = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("--- screen ")) {
            if (++index > n) break;
            header = line;
            rows.clear();
        } else if (index == n) {
            rows.push_back(line);
        }
    }
    rows.resize(25);
    rows.push_back(header);
    return rows;
}

inline int frame_count(const rig::Rig& r) {
    int n = 0;
    for (size_t at = 0; (at = r.transcript().find("--- screen ", at)) != std::string::npos; ++at) {
        ++n;
    }
    return n;
}

inline int count(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// Events in the last run's trace, counting a collapsed run of identical ones ("(xN)") as N.
inline int events(const rig::Rig& r, std::string_view what) {
    std::istringstream in(r.trace());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(what) == std::string::npos) continue;
        size_t times = line.rfind(" (x");
        bool collapsed = times != std::string::npos && line.back() == ')';
        n += collapsed ? std::stoi(line.substr(times + 3)) : 1;
    }
    return n;
}

// Number of model-data updates (stores) and of beeps in the last run.
inline int stores(const rig::Rig& r) {
    return events(r, "int 15 AX=9610 BX=0198");
}
inline int beeps(const rig::Rig& r) {
    return events(r, "beep 500 100");
}

// The first frame from `from` on that shows `text` somewhere, or -1.
inline int find_frame(const rig::Rig& r, std::string_view text, int from = 0) {
    for (int n = from; n < frame_count(r); ++n) {
        auto rows = frame(r, n);
        for (int i = 0; i < 25; ++i) {
            if (rows[i].find(text) != std::string::npos) return n;
        }
    }
    return -1;
}

inline std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline void poke(rig::Rig& r, uint8_t offset, std::string_view text) {
    auto b = bytes(text);
    r.machine().write_area(offset, b);
}

inline std::string area_text(rig::Rig& r, uint8_t offset, size_t n) {
    auto a = r.machine().area();
    return std::string(a.begin() + offset, a.begin() + offset + n);
}

// A test body run as a program on the rig's machine.
inline std::function<void(pc::Pc&)> body;
inline int body_entry(pc::Pc& pc, int, char**) {
    body(pc);
    return 0;
}

}  // namespace kordu_test
