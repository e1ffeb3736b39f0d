// Runs of blank cells erased in one stroke where curses would paint them one by one: on a
// terminal whose description has no bce, curses takes an erase to leave the default background,
// so every blank cell of the screen's black (or coloured) background is painted as a space.
#pragma once

#include <array>
#include <bitset>
#include <cstdio>

#include "pc/screen.h"
#include "terminal/capabilities.h"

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

// Per row, the erase planned: from a column to the row's end, in a colour pair.
struct RowErase {
    int from = pc::Screen::kCols;  // kCols: none
    short pair = 0;
    bool blank = false;  // the whole row is wanted blank in the pair
};
using ErasePlan = std::array<RowErase, pc::Screen::kRows>;

// The row whose erase goes on to the screen's end, taking the rows below it with it: they are
// all wanted blank in its pair and some of them need an erase too. kRows when there is none.
int screen_end_row(const ErasePlan& plan);

// Erasing strokes, written to the terminal before curses next refreshes it. Curses' picture of
// the terminal (curscr) records what they leave, its idea of the attributes is kept true (they
// are set through it) and the cursor is put back where curses last left it.
class EraseStrokes {
  public:
    // After a refresh, with curses' output all written; strings: the terminal's.
    EraseStrokes(FILE* terminal, const TerminalStrings& strings);
    // The whole terminal, in white on black (colour pair 0).
    void clear();
    // Writes the plan's erases after any clear; per row, the column from which the terminal
    // now shows an erase.
    std::array<int, pc::Screen::kRows> erase(const ErasePlan& plan);

  private:
    void erase_from(int row, int col, short pair, bool to_screen_end);
    void put(const char* capability_string);
    void record_blanks(int row, int col, short pair);

    FILE* terminal_;
    const TerminalStrings& strings_;
    int home_row_, home_col_;  // where curses takes the cursor to be
};

}  // namespace terminal
