#include "terminal/screen_text.h"

#include "pc/cp437.h"

namespace terminal {

namespace {

std::string row_text(const pc::Screen& screen, int row, bool utf8) {
    int end = pc::Screen::kCols;
    auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0x00; };
    while (end > 0 && blank(screen.cell(row, end - 1).ch)) --end;
    std::string line;
    for (int c = 0; c < end; ++c) {
        const uint8_t ch = screen.cell(row, c).ch;
        if (utf8)
            line += pc::cp437::to_utf8(ch);
        else
            line += pc::cp437::to_ascii(ch);
    }
    return line;
}

}  // namespace

std::string screen_text(const pc::Screen& screen, bool utf8) {
    std::string text, blank_rows;
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        const std::string line = row_text(screen, r, utf8);
        if (line.empty()) {
            blank_rows += '\n';
            continue;
        }
        text += blank_rows + line + '\n';
        blank_rows.clear();
    }
    return text;
}

}  // namespace terminal
