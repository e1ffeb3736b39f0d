// Runs of blank cells erased in one stroke where curses would paint them one by one: on a
// terminal whose description has no bce, curses takes an erase to leave the default background,
// so every blank cell of the screen's black (or coloured) background is painted as a space.
#pragma once

#include <bitset>
#include <cstdio>

#include "pc/screen.h"

namespace terminal {

// Whether the terminal fills what it erases with the current background colour though its
// description does not say so. tmux does: TERM names it, or names screen in a tmux pane (TMUX
// set) that is not inside GNU screen (STY unset). Each argument may be null (not set).
bool erases_in_background_unannounced(const char* term, const char* tmux, const char* sty);

using RowCells = std::bitset<pc::Screen::kCols>;

// The column from which erasing the row to its end and then painting the cells the erase does
// not leave as wanted costs less than painting the changed cells alone; kCols when none does.
// changed: the cells the terminal shows otherwise than wanted; left: the cells whose wanted look
// is what the erase leaves; erase_cost: the erase's bytes counted in painted cells.
int erase_start(const RowCells& changed, const RowCells& left, int erase_cost);

// Erasing strokes, written to the terminal before curses next refreshes it. Curses' picture of
// the terminal (curscr) records what they leave, its idea of the attributes is kept true (they
// are set through it) and the cursor is put back where curses last left it.
class EraseStrokes {
  public:
    explicit EraseStrokes(FILE* terminal);  // after a refresh, with curses' output all written
    // The whole terminal, in white on black (colour pair 0).
    void clear();
    // From row, col to the row's end, or to the screen's end, in colour pair pair.
    void to_row_end(int row, int col, short pair);
    void to_screen_end(int row, int col, short pair);
    // Writes the strokes, ending with the cursor back in place.
    void finish();

  private:
    void erase(const char* capability_name, int row, int col, short pair);
    void put(const char* capability_string);
    void record_blanks(int row, int col, short pair);

    FILE* terminal_;
    int home_row_, home_col_;  // where curses takes the cursor to be
};
}  // namespace terminal
