// What one kordu run keeps from start to end: the machine's subsystem ID, the working buffer
// and the dialog buffers.
#pragma once

#include <array>
#include <cstdint>

#include "kordu/model_data.h"
#include "pc/pc.h"

namespace kordu {

// Room for the longest dialog (a 40-character path) and the NUL behind it.
inline constexpr int kPathLength = 40;
using DialogBuffer = std::array<uint8_t, kPathLength + 1>;

struct Session {
    explicit Session(pc::Pc& p) : pc(p), rom(p) {}

    pc::Pc& pc;
    ModelData rom;
    uint32_t SSID = 0;
    DialogBuffer tmpbuf{};  // field editors and selectors
    // The backup and restore prompts start with the last path entered; a field's bytes left
    // in tmpbuf would make no sense as a path.
    DialogBuffer pathbuf{};
};

}  // namespace kordu
