#include "dovel/line_editor.h"

#include <algorithm>

#include "dovel/console.h"

namespace dovel {

namespace {

// The field's place on screen: row 2, right behind its 23-character label.
constexpr int kFieldRow = 2;
constexpr int kFieldColumn = 24;

bool is_hex_digit(char c) {
    uint8_t ignored = 0;
    return hex_digit_value(c, ignored) == kHexDigit;
}

// A blank counts as the digit 0 (a position blanked in the editor).
uint8_t digit_or_blank(char c) {
    uint8_t nibble = 0;
    if (c != ' ') hex_digit_value(c, nibble);
    return nibble;
}

void write_hex_digits(Session& s, uint8_t offset, int digits) {
    for (int i = 0; i < digits / 2; ++i) {
        const uint8_t high = digit_or_blank(s.edit[2 * i]);
        const uint8_t low = digit_or_blank(s.edit[2 * i + 1]);
        s.image()[offset + i] = static_cast<uint8_t>(high * 16 + low);
    }
    store_image(s);
}

// Runs the overtype editor over edit buffer positions 0..last; true when the user ended it
// with Enter, false with ESC.
bool run_editor(Session& s, int last, bool hex_only) {
    int cursor = 0;
    const auto blank_and_move = [&](int step) {
        s.edit[cursor] = ' ';
        cursor = std::clamp(cursor + step, 0, last);
    };
    for (;;) {
        s.pc.gotoxy(kFieldColumn, kFieldRow);
        for (int i = 0; i <= last; ++i) s.pc.put_char(static_cast<uint8_t>(s.edit[i]));
        s.pc.gotoxy(kFieldColumn + cursor, kFieldRow);
        const Key key = read_console_key(s.pc);
        if (key.extended()) {
            if (key.scan == kLeftScan) cursor = std::max(cursor - 1, 0);
            if (key.scan == kRightScan) cursor = std::min(cursor + 1, last);
            if (key.scan == kDelScan) blank_and_move(+1);
            continue;
        }
        switch (key.code) {
            case kEsc: return false;
            case kEnter: return true;
            case kBackspace: blank_and_move(-1); break;
            case '.': blank_and_move(+1); break;
            default:
                if (hex_only && !is_hex_digit(static_cast<char>(key.code))) break;
                s.edit[cursor] = static_cast<char>(key.code);
                cursor = std::min(cursor + 1, last);
                break;
        }
    }
}

}  // namespace

int hex_digit_value(char c, uint8_t& nibble) {
    if (c >= '0' && c <= '9') {
        nibble = static_cast<uint8_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        nibble = static_cast<uint8_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        nibble = static_cast<uint8_t>(c - 'a' + 10);
    } else {
        return c == static_cast<char>(kEsc) ? kHexEsc : kHexOther;
    }
    return kHexDigit;
}

int check_hex_digits(Session& s, int count) {
    for (int i = 0; i < count; ++i) {
        if (!is_hex_digit(s.edit[i])) {
            s.pc.print("\nNumber format incorrect! Format is Hex!");
            return 1;
        }
    }
    return 0;
}

void edit_text_field(Session& s, uint8_t offset, uint8_t length) {
    if (s.command_line_mode) {
        // The value is cut to the field or padded with blanks; no terminating zero is kept.
        bool ended = false;
        for (int i = 0; i < length; ++i) {
            ended = ended || s.edit[i] == '\0';
            s.image()[offset + i] = ended ? ' ' : static_cast<uint8_t>(s.edit[i]);
        }
        store_image(s);
        return;
    }
    if (!run_editor(s, length - 1, false)) return;
    for (int i = 0; i < length; ++i) s.image()[offset + i] = static_cast<uint8_t>(s.edit[i]);
    store_image(s);
}

void edit_hex_field(Session& s, uint8_t offset, int digits) {
    if (!s.command_line_mode) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (int i = 0; i < digits / 2; ++i) {
            const uint8_t byte = s.image()[offset + i];
            s.edit[2 * i] = kDigits[byte >> 4];
            s.edit[2 * i + 1] = kDigits[byte & 0x0F];
        }
        if (!run_editor(s, digits - 1, true)) return;
    }
    write_hex_digits(s, offset, digits);
}

}  // namespace dovel
