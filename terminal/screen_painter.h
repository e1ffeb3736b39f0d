// Draws the 80x25 text screen on the curses screen: only the cells that changed since the
// last picture, the attributes as colours, the cursor at its place and in its shape.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/screen.h"
#include "terminal/blank_runs.h"
#include "terminal/capabilities.h"

namespace terminal {

// How one text attribute looks on a terminal with this many colours (0: none).
struct CellStyle {
    short fg = -1, bg = -1;  // curses colour numbers; -1 where the terminal has no colour
    bool bold = false, blink = false, reverse = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle style_for(uint8_t attr, bool blink_enabled, int colours);

// text broken into lines of at most width characters at its blanks (a longer word is cut).
std::vector<std::string> wrapped(const std::string& text, int width);

class ScreenPainter {
  public:
    // utf8: the terminal shows code page 437 as Unicode; else as ASCII stand-ins.
    explicit ScreenPainter(bool utf8);

    // After curses has started on terminal: sets up colours if the terminal has them.
    void start(FILE* terminal);
    void paint(const pc::Screen& screen);
    // The terminal was resized or garbled: the next paint draws everything.
    void invalidate();
    // The terminal is too small for the screen and shows a message instead.
    bool too_small() const { return too_small_; }

  private:
    void paint_cells(const pc::Screen& screen);
    // Per row, the column from which the terminal now shows an erased run; kCols for none.
    std::array<int, pc::Screen::kRows> erase_blank_runs(const pc::Screen& screen);
    RowErase row_erase(const pc::Screen& screen, int row);
    void paint_too_small(int rows, int cols);
    void draw_cell(int row, int col, pc::Cell cell);
    void take_looks(bool blink_enabled);
    short pair_for(const CellStyle& style);
    void show_cursor(const pc::Screen& screen);

    std::array<wchar_t, 256> glyphs_;  // of every character, as this terminal shows it
    FILE* terminal_ = nullptr;
    int colours_ = 0;
    TerminalStrings strings_;  // of the terminal curses runs on
    bool erases_ = false;      // blank runs are erased by this painter, not painted by curses
    bool valid_ = false;       // drawn_ is what the terminal shows
    bool too_small_ = false;   // the terminal shows the size message
    bool blink_ = true;        // the blink setting drawn_ was painted with
    std::array<CellStyle, 256> looks_;  // of every attribute, under blink_ and colours_
    std::array<pc::Cell, pc::Screen::kRows * pc::Screen::kCols> drawn_{};
    std::vector<short> pairs_;  // colour pair per fg/bg combination, 0 = not made yet
    short next_pair_ = 1;
    int cursor_visibility_ = -1;
};

}  // namespace terminal
