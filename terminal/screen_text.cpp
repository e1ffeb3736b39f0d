#include "terminal/screen_text.h"

#include "pc/cp437.h"

namespace terminal {

// Each row up to its last character that is not blank; the blank rows at the end left out.
std::string screen_text(const pc::Screen& screen, bool utf8) {
    auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0x00; };
    std::string text;
    text.reserve(pc::Screen::kRows * (pc::Screen::kCols + 1));
    size_t shown = 0;  // the text up to its last row with characters
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        int end = pc::Screen::kCols;
        while (end > 0 && blank(screen.cell(r, end - 1).ch)) --end;
        for (int c = 0; c < end; ++c) {
            const uint8_t ch = screen.cell(r, c).ch;
            if (utf8)
                text += pc::cp437::to_utf8(ch);
            else
                text += pc::cp437::to_ascii(ch);
        }
        text += '\n';
        if (end > 0) shown = text.size();
    }
    text.resize(shown);
    return text;
}

}  // namespace terminal
