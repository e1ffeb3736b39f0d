/*
 * Walks a format once, copying literal runs and parsing each % into a Directive, whose value is
 * then rendered, padded and appended to a FormattedText. Width, precision and value come from one
 * va_list passed by reference, so they must be fetched in that order. The first refused directive
 * ends the walk, with the text before it already written. FormattedText fills its fixed line until
 * a piece would not fit, then carries on in a heap string.
 */
#include "pc/printf_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pc {

namespace {

struct Directive {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none
    char conversion = 0;
};

// A width or precision: digits, or '*' taken from the arguments.
int read_count(const char*& f, va_list& args) {
    if (*f == '*') {
        ++f;
        return va_arg(args, int);
    }
    // No digits give 0. The loop stops once n reaches 100000, so n is at most 999999 and cannot
    // overflow; a digit left over is then read as the conversion and refused.
    int n = 0;
    while (*f >= '0' && *f <= '9' && n < 100000) n = n * 10 + (*f++ - '0');
    return n;
}

// Reads a directive after its %: flags, width, precision and conversion. False where the
// directive is not one this formatter takes.
bool read_directive(const char*& f, va_list& args, Directive& s) {
    for (;; ++f) {
        if (*f == '-')
            s.left = true;
        else if (*f == '0')
            s.zero = true;
        else
            break;
    }
    s.width = read_count(f, args);
    if (s.width < 0) {  // a negative '*' width is the '-' flag
        s.left = true;
        s.width = -s.width;
    }
    // A negative '*' precision counts as none; a bare '.' means 0.
    if (*f == '.') {
        ++f;
        s.precision = read_count(f, args);
    }
    s.conversion = *f;
    switch (s.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        // Digits have no minimum count here, so a number with a precision is refused.
        case 'X': ++f; return s.precision < 0;
        case 's': ++f; return !s.zero;
        case 'c':
        case '%': ++f; return !s.zero && s.precision < 0;
        default: return false;
    }
}

void pad(FormattedText& out, const Directive& s, std::string_view sign, std::string_view body) {
    const int padding = s.width - static_cast<int>(sign.size() + body.size());
    const size_t fill = static_cast<size_t>(std::max(padding, 0));
    // Zeros go between sign and digits, blanks outside both: -5 under %05d has padding 3 and gives
    // -0005. The '-' flag overrides '0'.
    if (!s.left && !s.zero) out.fill(' ', fill);
    out.put(sign.data(), sign.size());
    if (!s.left && s.zero) out.fill('0', fill);
    out.put(body.data(), body.size());
    if (s.left) out.fill(' ', fill);
}

void put_number(FormattedText& out, const Directive& s, va_list& args) {
    uint64_t magnitude;
    std::string_view sign;
    if (s.conversion == 'd' || s.conversion == 'i') {
        const int64_t v = va_arg(args, int);
        // Negating in unsigned 64 bits keeps the lowest int exact: 2147483648.
        magnitude = v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        if (v < 0) sign = "-";
    } else {
        magnitude = va_arg(args, unsigned);
    }
    char text[24];
    // Digits are stored backwards from the end; do-while makes zero print one digit.
    char* digit = text + sizeof text;
    if (s.conversion == 'x' || s.conversion == 'X') {
        const char* digits = s.conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        do *--digit = digits[magnitude & 0x0F];
        while ((magnitude >>= 4) != 0);
    } else {
        do *--digit = static_cast<char>('0' + magnitude % 10);
        while ((magnitude /= 10) != 0);
    }
    pad(out, s, sign, std::string_view(digit, static_cast<size_t>(text + sizeof text - digit)));
}

// False for a null string.
bool put_conversion(FormattedText& out, const Directive& s, va_list& args) {
    switch (s.conversion) {
        case '%': out.put("%", 1); return true;
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            pad(out, s, {}, std::string_view(&c, 1));
            return true;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text) return false;
            // With a precision, text need not be terminated within that many bytes.
            const size_t length = s.precision >= 0 ? strnlen(text, static_cast<size_t>(s.precision))
                                                   : std::strlen(text);
            pad(out, s, {}, std::string_view(text, length));
            return true;
        }
        default: put_number(out, s, args); return true;
    }
}

}  // namespace

char* FormattedText::room(size_t n) {
    // Exactly 256 bytes still fit in place. length_ is left for the caller to advance after
    // writing.
    if (!on_heap_ && length_ + n > line_.size()) {
        long_.assign(line_.data(), length_);
        on_heap_ = true;
    }
    if (!on_heap_) return line_.data() + length_;
    long_.resize(length_ + n);
    return long_.data() + length_;
}

void FormattedText::put(const char* text, size_t n) {
    // An empty sign has a null data(), which memcpy must not be given.
    if (n == 0) return;
    std::memcpy(room(n), text, n);
    length_ += n;
}

void FormattedText::fill(char c, size_t n) {
    if (n == 0) return;
    std::memset(room(n), c, n);
    length_ += n;
}

bool format_printf(FormattedText& out, const char* format, va_list args) {
    va_list taken;
    va_copy(taken, args);
    bool done = true;
    for (const char* f = format; *f && done;) {
        const char* literal = f;
        while (*f && *f != '%') ++f;
        out.put(literal, static_cast<size_t>(f - literal));
        if (!*f) break;
        ++f;
        Directive directive;
        done = read_directive(f, taken, directive) && put_conversion(out, directive, taken);
    }
    va_end(taken);
    return done;
}

}  // namespace pc
