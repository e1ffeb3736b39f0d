// Text records as kaldor lays them out and compares them.
#include <gtest/gtest.h>

#include <vector>

#include "kaldor/asset_interface.h"

namespace {

using kaldor::kLongLayout;
using kaldor::kShortLayout;
using kaldor::Layout;

std::vector<uint8_t> encoded(std::string_view text, Layout layout) {
    std::vector<uint8_t> out(640, 0xEE);
    kaldor::encode_record(text, out, layout);
    return out;
}

TEST(Records, EncodingUpperCasesLettersOnlyAndSumsLengthAndCharacters) {
    for (Layout layout : {kLongLayout, kShortLayout}) {
        SCOPED_TRACE(layout.size);
        std::vector<uint8_t> want(layout.size, 0);
        want[0] = 3;
        want[1] = 'A';
        want[2] = 'B';
        want[3] = 'C';
        want[layout.checksum_at] = 0xC9;
        auto got = encoded("abc", layout);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + layout.size), want);
        EXPECT_EQ(got[layout.size], 0xEE) << "nothing behind the record is touched";

        auto empty = encoded("", layout);
        EXPECT_EQ(std::vector<uint8_t>(empty.begin(), empty.begin() + layout.size),
                  std::vector<uint8_t>(layout.size, 0));

        auto mixed = encoded("a1-b{z}", layout);
        EXPECT_EQ(std::string(mixed.begin() + 1, mixed.begin() + 8), "A1-B{Z}");
    }
}

TEST(Records, ChecksumWrapsModulo256) {
    auto got = encoded(std::string(32, '~'), kLongLayout);  // 20h + 20h * 7Eh = FE0h
    EXPECT_EQ(got[33], 0xE0);
}

TEST(Records, ComparisonStopsAtTheZeroAndNeverPassesTheLayout) {
    auto abc = encoded("ABC", kLongLayout);
    EXPECT_EQ(kaldor::compare_records(abc, encoded("abc", kLongLayout), kLongLayout), 0);
    EXPECT_EQ(kaldor::compare_records(abc, encoded("ABD", kLongLayout), kLongLayout), -1);
    EXPECT_EQ(kaldor::compare_records(abc, encoded("ABB", kLongLayout), kLongLayout), 1);
    EXPECT_EQ(kaldor::compare_records(abc, encoded("ABCD", kLongLayout), kLongLayout), -1)
        << "the length byte is compared first";

    // Stored checksums differ, but the zero behind the characters ends the comparison.
    auto other_sum = abc;
    other_sum[33] ^= 0xFF;
    EXPECT_EQ(kaldor::compare_records(other_sum, abc, kLongLayout), 0);

    // Full-length values have no zero behind their characters; the comparison ends there
    // and never reaches the checksum. A short value is read back in the long layout, where
    // byte 17 is the zero behind the characters, not the checksum of the short record.
    auto read_back = encoded(std::string(16, 'X'), kLongLayout);
    read_back[18] = 1;
    EXPECT_EQ(kaldor::compare_records(read_back, encoded(std::string(16, 'x'), kShortLayout),
                                      kShortLayout),
              0);
    auto full = encoded(std::string(32, 'Y'), kLongLayout);
    auto full_other_sum = full;
    full_other_sum[33] ^= 0xFF;
    EXPECT_EQ(kaldor::compare_records(full_other_sum, full, kLongLayout), 0);

    // Bytes above 7Fh compare as unsigned.
    auto high = abc;
    high[2] = 0xC1;
    EXPECT_EQ(kaldor::compare_records(high, abc, kLongLayout), 1);
}

}  // namespace
