// Shorthands for the rows of the editions' option pages.
#pragma once

#include <string>

#include "dovel/edition.h"

namespace dovel::rows {

// Current-value line when the byte holds value (and, optionally, a second byte its own).
inline CurrentLine when(uint8_t offset, uint8_t value, std::string text) {
    return {{ByteTest{offset, 0xFF, value}, ByteTest{}}, std::move(text)};
}
inline CurrentLine when_both(ByteTest first, ByteTest second, std::string text) {
    return {{first, second}, std::move(text)};
}
inline CurrentLine otherwise(std::string text) {
    return {{ByteTest{}, ByteTest{}}, std::move(text)};
}
inline ByteTest is(uint8_t offset, uint8_t value, uint8_t mask = 0xFF) {
    return {offset, mask, value};
}

// A choice that puts one value into one byte.
inline Choice set_to(char key, uint8_t offset, uint8_t value, std::string confirmation) {
    return {key, {{offset, 0x00, value}}, std::move(confirmation)};
}

}  // namespace dovel::rows
