// printf formatting for the conversions the tools print with, without the C library's stream
// machinery: a console line costs a pass over its format.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// A formatted text: a line's worth in place, a longer text moved to the heap as it grows, so
// that a text of any length is formatted once.
class FormattedText {
  public:
    std::string_view view() const { return {on_heap_ ? long_.data() : line_.data(), length_}; }

    void put(const char* text, size_t n);
    void fill(char c, size_t n);

  private:
    static constexpr size_t kLine = 256;
    char* room(size_t n);  // n more bytes at the end, to be written

    std::array<char, kLine> line_;
    std::string long_;  // the text once it outgrew line_
    bool on_heap_ = false;
    size_t length_ = 0;
};

// Formats into out what vsnprintf would, in one pass. Takes the flags '-' and '0', a width and
// a string's precision (digits or '*'), and the conversions d, i, u, x, X, c, s and %; false
// for anything else or a null string, and out then holds a part. args is left as it was, for
// the caller to format with vsnprintf then.
bool format_printf(FormattedText& out, const char* format, va_list args);

}  // namespace pc
