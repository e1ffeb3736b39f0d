#include "pc/screen.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace pc {

namespace {

// A row of blanks in attr. Filled here rather than with std::array::fill, whose instantiation
// the fuzz build instruments cell by cell; copying the row whole is a plain memory copy.
std::array<Cell, Screen::kCols> blank_line(uint8_t attr) {
    std::array<Cell, Screen::kCols> line;
    Cell* cells = line.data();
    for (int i = 0; i < Screen::kCols; ++i) cells[i] = Cell{' ', attr};
    return line;
}

}  // namespace

// Every cell starts blank in the default attribute, copied whole from a screen made at
// compile time: every program run makes a screen, and filling it cell by cell was a pass of
// 2,000 stores (each of them checked in the fuzz build).
static_assert(Cell{} == Cell{' ', Screen::kDefaultAttr});
constexpr std::array<std::array<Cell, Screen::kCols>, Screen::kRows> kBlankScreen{};

Screen::Screen() : lines_(kBlankScreen) {}

void Screen::set_text_mode() {
    fill(kDefaultAttr);
    row_ = col_ = 0;
    shape_ = CursorShape::underline;
    blink_ = true;
    ++version_;
}

void Screen::put(int row, int col, Cell c) {
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
    Cell& cell = line(row)[col];
    if (cell == c) return;
    cell = c;
    ++version_;
}

void Screen::fill(uint8_t attr) {
    // The rows lie one after another: one is blanked, then the blanked part is copied behind
    // itself, doubling it, a few calls rather than one a row (each copy is checked whole in the
    // sanitized builds, and a screen is cleared many times a run).
    static_assert(std::is_trivially_copyable_v<Line> && sizeof lines_ == kRows * sizeof(Line));
    lines_[0] = blank_line(attr);
    for (size_t done = 1; done < lines_.size(); done *= 2)
        std::memcpy(&lines_[done], &lines_[0], std::min(done, lines_.size() - done) * sizeof(Line));
    ++version_;
}

void Screen::set_cursor(int row, int col) {
    row = std::clamp(row, 0, kRows - 1);
    col = std::clamp(col, 0, kCols - 1);
    if (row == row_ && col == col_) return;
    row_ = row;
    col_ = col;
    ++version_;
}

void Screen::set_cursor_shape(CursorShape s) {
    if (s == shape_) return;
    shape_ = s;
    ++version_;
}

void Screen::set_blink(bool on) {
    if (on == blink_) return;
    blink_ = on;
    ++version_;
}

bool Screen::teletype(uint8_t ch) {
    switch (ch) {
        case 0x07: return true;
        case 0x08:
            if (col_ > 0) --col_;
            break;
        case 0x0A: line_feed(); break;
        case 0x0D: col_ = 0; break;
        default:
            line(row_)[col_].ch = ch;
            if (++col_ == kCols) {
                col_ = 0;
                line_feed();
            }
            break;
    }
    ++version_;
    return false;
}

void Screen::teletype_cells(std::string_view text) {
    while (!text.empty()) {
        const size_t n = std::min(text.size(), static_cast<size_t>(kCols - col_));
        Cell* cells = line(row_).data() + col_;
        for (size_t i = 0; i < n; ++i) cells[i].ch = static_cast<uint8_t>(text[i]);
        text.remove_prefix(n);
        col_ += static_cast<int>(n);
        if (col_ == kCols) {
            col_ = 0;
            line_feed();
        }
        ++version_;
    }
}

void Screen::line_feed() {
    if (row_ < kRows - 1)
        ++row_;
    else
        scroll_up();
}

void Screen::scroll_up() {
    top_ = (top_ + 1) % kRows;
    line(kRows - 1) = blank_line(kDefaultAttr);
}

}  // namespace pc
