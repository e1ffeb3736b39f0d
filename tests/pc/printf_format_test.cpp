#include "pc/printf_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::optional<std::string> ours(size_t size, const char* format, ...) {
    std::string out(size, '\0');
    va_list args;
    va_start(args, format);
    const std::optional<size_t> n = pc::format_printf(out.data(), out.size(), format, args);
    va_end(args);
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

template <typename... Args>
void expect_as_the_c_library(const char* format, Args... args) {
    char theirs[512];
    const int n = std::snprintf(theirs, sizeof theirs, format, args...);
    EXPECT_EQ(ours(sizeof theirs, format, args...), std::string(theirs, static_cast<size_t>(n)))
        << format;
}

TEST(PrintfFormat, FormatsAsTheCLibraryDoes) {
    expect_as_the_c_library("%02X|%02X|%02X|%X", 0x0A, 0xFF, 0x1FF, 0);
    expect_as_the_c_library("%d %d %d %i", -5, INT_MIN, INT_MAX, 0);
    expect_as_the_c_library("[%05d][%-5d][%5d][%-05d]", -42, 42, -42, 7);
    expect_as_the_c_library("%u %x %X %04x %08X", 4000000000u, 0xdeadbeefu, 0xABCu, 0xfu, 0x1234u);
    expect_as_the_c_library("[%0*x][%*d][%*d]", 6, 0xab, -6, 7, 4, 3);
    expect_as_the_c_library("[%c][%3c][%-3c]", 'A', 'b', 'c');
    expect_as_the_c_library("(%c)", 0);
    expect_as_the_c_library("[%s][%10s][%-10s][%s]", "abc", "right", "left", "");
    expect_as_the_c_library("[%.2s][%.*s][%.*s][%.0s]", "abcdef", 3, "abcdef", -1, "abc", "x");
    expect_as_the_c_library("%% 100%% done %d%%", 5);
}

// What it does not take is left to the C library: the caller formats those itself.
TEST(PrintfFormat, DeclinesWhatItDoesNotTake) {
    EXPECT_EQ(ours(64, "%5.2f", 1.5), std::nullopt);
    EXPECT_EQ(ours(64, "%ld", 5L), std::nullopt);
    EXPECT_EQ(ours(64, "%02zX", size_t{5}), std::nullopt);
    EXPECT_EQ(ours(64, "%p", static_cast<void*>(nullptr)), std::nullopt);
    EXPECT_EQ(ours(64, "%s", static_cast<const char*>(nullptr)), std::nullopt);
    EXPECT_EQ(ours(64, "%.3d", 5), std::nullopt);
    EXPECT_EQ(ours(64, "%05s", "x"), std::nullopt);
    EXPECT_EQ(ours(64, "ends in %"), std::nullopt);
}

TEST(PrintfFormat, ATextLongerThanTheBufferIsDeclinedOneThatFillsItIsNot) {
    EXPECT_EQ(ours(8, "%s", "12345678"), "12345678");
    EXPECT_EQ(ours(8, "%s", "123456789"), std::nullopt);
    EXPECT_EQ(ours(8, "%9d", 1), std::nullopt);
    EXPECT_EQ(ours(8, "12345678"), "12345678");
    EXPECT_EQ(ours(8, "123456789"), std::nullopt);
}

}  // namespace
