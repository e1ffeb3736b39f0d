// Text compared as the console's C library compares it: ASCII letters without their case.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pc {

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace pc
