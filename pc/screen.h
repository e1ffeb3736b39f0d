// The 80x25 colour text screen: cells of character and attribute, the cursor, and the
// teletype output that the BIOS and DOS console write through.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(Cell, Cell) = default;
};

enum class CursorShape { hidden, underline, block };

class Screen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;
    static constexpr uint8_t kDefaultAttr = 0x07;  // light grey on black

    Screen();

    // INT 10h mode 3: every cell blank in light grey on black, cursor home, underline shape.
    void set_text_mode();

    Cell cell(int row, int col) const { return line(row)[col]; }
    void put(int row, int col, Cell c);
    void fill(uint8_t attr);  // every cell blank in attr (clear screen)

    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    void set_cursor(int row, int col);  // clamped to the screen
    CursorShape cursor_shape() const { return shape_; }
    void set_cursor_shape(CursorShape s);
    bool blink() const { return blink_; }
    void set_blink(bool on);

    // Teletype output: 07h is reported to the caller (returns true) without moving; 08h one
    // column left; 0Ah down a row; 0Dh to column 0; every other byte fills the cell under
    // the cursor (keeping its attribute) and advances, wrapping after column 79 and
    // scrolling after row 24. Tab expansion is DOS's business, not the BIOS's.
    bool teletype(uint8_t ch);
    // A byte teletype puts in a cell: none of 07h, 08h, 0Ah, 0Dh.
    static constexpr bool fills_cell(uint8_t ch) {
        return ch != 0x07 && ch != 0x08 && ch != 0x0A && ch != 0x0D;
    }
    // Teletype output of bytes that all fill cells, a row's part at a time.
    void teletype_cells(std::string_view text);

    // Bumped on every change, so a front end can tell whether to draw.
    uint64_t version() const { return version_; }

  private:
    using Line = std::array<Cell, kCols>;

    // Rows are kept as a ring from top_, so a scroll moves no cells.
    Line& line(int row) { return lines_[(top_ + row) % kRows]; }
    const Line& line(int row) const { return lines_[(top_ + row) % kRows]; }
    void line_feed();
    void scroll_up();

    std::array<Line, kRows> lines_{};
    int top_ = 0;
    int row_ = 0, col_ = 0;
    CursorShape shape_ = CursorShape::underline;
    bool blink_ = true;
    uint64_t version_ = 0;
};

}  // namespace pc
