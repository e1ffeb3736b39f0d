/*
 * Holds format_printf to the output of the C library's snprintf for the conversions it takes, and
 * checks that it reports failure for the others. One helper turns a refusal into an empty
 * optional, the other formats the same arguments both ways and compares. Texts around and far past
 * 256 characters exercise the growth of the output.
 */
#include "pc/printf_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// The result keeps its length, so a NUL written by %c counts as a character and does not end the
// text.
std::optional<std::string> ours(const char* format, ...) {
    pc::FormattedText out;
    va_list args;
    va_start(args, format);
    const bool done = pc::format_printf(out, format, args);
    va_end(args);
    if (!done) return std::nullopt;
    return std::string(out.view());
}

template <typename... Args>
void expect_as_the_c_library(const char* format, Args... args) {
    // The first call only measures; its count leaves out the terminator, hence the + 1 here and
    // the resize after the second call.
    std::string theirs(std::snprintf(nullptr, 0, format, args...) + 1, '\0');
    const int n = std::snprintf(theirs.data(), theirs.size(), format, args...);
    theirs.resize(static_cast<size_t>(n));
    EXPECT_EQ(ours(format, args...), theirs) << format;
}

TEST(PrintfFormat, FormatsAsTheCLibraryDoes) {
    expect_as_the_c_library("%02X|%02X|%02X|%X", 0x0A, 0xFF, 0x1FF, 0);
    expect_as_the_c_library("%d %d %d %i", -5, INT_MIN, INT_MAX, 0);
    expect_as_the_c_library("[%05d][%-5d][%5d][%-05d]", -42, 42, -42, 7);
    expect_as_the_c_library("%u %x %X %04x %08X", 4000000000u, 0xdeadbeefu, 0xABCu, 0xfu, 0x1234u);
    // A negative * width means left-aligned: -6 with 7 gives the digit and five spaces.
    expect_as_the_c_library("[%0*x][%*d][%*d]", 6, 0xab, -6, 7, 4, 3);
    expect_as_the_c_library("[%c][%3c][%-3c]", 'A', 'b', 'c');
    expect_as_the_c_library("(%c)", 0);
    expect_as_the_c_library("[%s][%10s][%-10s][%s]", "abc", "right", "left", "");
    // A negative * precision counts as none given, so the -1 lets "abc" through whole.
    expect_as_the_c_library("[%.2s][%.*s][%.*s][%.0s]", "abcdef", 3, "abcdef", -1, "abc", "x");
    expect_as_the_c_library("%% 100%% done %d%%", 5);
}

// What it does not take is left to the C library: the caller formats those itself.
TEST(PrintfFormat, DeclinesWhatItDoesNotTake) {
    EXPECT_EQ(ours("%5.2f", 1.5), std::nullopt);
    EXPECT_EQ(ours("%ld", 5L), std::nullopt);
    EXPECT_EQ(ours("%02zX", size_t{5}), std::nullopt);
    EXPECT_EQ(ours("%p", static_cast<void*>(nullptr)), std::nullopt);
    EXPECT_EQ(ours("%s", static_cast<const char*>(nullptr)), std::nullopt);
    EXPECT_EQ(ours("%.3d", 5), std::nullopt);
    EXPECT_EQ(ours("%05s", "x"), std::nullopt);
    EXPECT_EQ(ours("ends in %"), std::nullopt);
}

// A text longer than a line goes on growing past it, whatever piece (a literal, a value, its
// padding) crosses the line's end or the heap's.
TEST(PrintfFormat, TextsPastALineAreFormattedWhole) {
    const std::string a255(255, 'a'), b256(256, 'b'), c257(257, 'c'), d2000(2000, 'd');
    const std::string literal300 = std::string(300, 'L') + " %d";
    expect_as_the_c_library("%s", a255.c_str());
    expect_as_the_c_library("%s", b256.c_str());
    expect_as_the_c_library("%s", c257.c_str());
    expect_as_the_c_library("%s|", b256.c_str());
    expect_as_the_c_library(literal300.c_str(), 42);
    // After 255 letters the x is character 256 and the NUL character 257.
    expect_as_the_c_library("%s%c%c%02X", a255.c_str(), 'x', 0, 0x1F);
    expect_as_the_c_library("%s%300d|%-300s|%0300X", "head", -7, "left", 0xABCu);
    // The r ends at character 255, so the padding of the 5 is character 256 and its digit 257.
    expect_as_the_c_library("%*s%*d", 255, "r", 2, 5);
    expect_as_the_c_library("%s%s%s%.1500s", d2000.c_str(), c257.c_str(), d2000.c_str(),
                            d2000.c_str());
}

}  // namespace
