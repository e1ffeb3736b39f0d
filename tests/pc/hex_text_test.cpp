/*
 * Checks that bytes become two upper-case hex digits each, leading zeros kept, and that appending
 * preserves text already there.
 */
#include "pc/hex_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HexText, TwoUpperCaseDigitsAByte) {
    const std::vector<uint8_t> bytes = {0x00, 0x0A, 0xA0, 0x5C, 0xFF};
    EXPECT_EQ(pc::hex_text(bytes), "000AA05CFF");
    EXPECT_EQ(pc::hex_text({}), "");
    std::string kept = "[";
    pc::append_hex(kept, std::span(bytes).first(2));
    EXPECT_EQ(kept, "[000A");
}

}  // namespace
