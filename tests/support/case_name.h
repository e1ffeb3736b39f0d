// Names of parameterised test cases made from what a case is (its switch, key or fault), so
// that ctest's lines stay short and stable: letters, digits and underscores only, as
// GoogleTest requires, each run of other characters one underscore.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rig {

inline std::string case_name(std::string_view words, size_t max_length = 48) {
    std::string name;
    for (char c : words) {
        if (name.size() >= max_length) break;
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// Words joined by blanks, for a name made of several parts.
inline std::string words(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& p : parts) joined += (joined.empty() ? "" : " ") + p;
    return joined;
}

inline std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace rig
