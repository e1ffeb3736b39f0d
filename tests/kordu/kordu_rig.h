// Helpers for kordu's tests: counts of text and of model-data stores and beeps in a run.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/rig.h"

namespace kordu_test {

inline int count(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// Number of model-data updates (stores) and of beeps in the last run.
inline int stores(const rig::Rig& r) {
    return static_cast<int>(r.events("int 15 AX=9610 BX=0198").size());
}
inline int beeps(const rig::Rig& r) {
    return static_cast<int>(r.events("beep 500 100").size());
}

}  // namespace kordu_test
