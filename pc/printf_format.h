// printf formatting for the conversions the tools print with, without the C library's stream
// machinery: a console line costs a pass over its format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <optional>

namespace pc {

// Formats into out (size bytes, not NUL-terminated) what vsnprintf would, and returns the
// length. Takes the flags '-' and '0', a width and a string's precision (digits or '*'), and
// the conversions d, i, u, x, X, c, s and %; nullopt for anything else, a null string or a
// text longer than out. args is left as it was, for the caller to format with vsnprintf then.
std::optional<size_t> format_printf(char* out, size_t size, const char* format, va_list args);

}  // namespace pc
