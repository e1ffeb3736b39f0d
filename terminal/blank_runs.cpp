#include "terminal/blank_runs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "terminal/curses_library.h"

namespace terminal {

namespace {

bool starts_with(const char* s, std::string_view prefix) {
    return s != nullptr && std::string_view(s).starts_with(prefix);
}

// The strokes not yet written. Curses hands what it writes for them to a plain function.
std::string& pending() {
    static std::string bytes;
    return bytes;
}

int to_pending(int ch) {
    pending() += static_cast<char>(ch);
    return ch;
}

}  // namespace

bool erases_in_background_unannounced(const char* term, const char* tmux, const char* sty) {
    if (starts_with(term, "tmux")) return true;
    return starts_with(term, "screen") && tmux != nullptr && *tmux != '\0' &&
           (sty == nullptr || *sty == '\0');
}

int erase_start(const RowCells& changed, const RowCells& left, int erase_cost) {
    // Erasing from col instead of painting: the cells at or after col that the erase does not
    // leave are painted, the changed ones it leaves are not.
    int best = pc::Screen::kCols, best_change = 0, change = 0;
    for (int col = pc::Screen::kCols - 1; col >= 0; --col) {
        change += static_cast<int>(!left[col]) - static_cast<int>(changed[col]);
        if (change < best_change) {
            best_change = change;
            best = col;
        }
    }
    return erase_cost + best_change < 0 ? best : pc::Screen::kCols;
}

int screen_end_row(const ErasePlan& plan) {
    constexpr int kRows = pc::Screen::kRows;
    const short pair = plan[kRows - 1].pair;
    int tail = kRows;  // the first of the rows at the bottom wholly blank in the bottom's pair
    while (tail > 0 && plan[tail - 1].blank && plan[tail - 1].pair == pair) --tail;
    if (tail == kRows) return kRows;
    // The row above them erases to its end in the pair, or else the first of them that erases.
    for (int r = std::max(tail - 1, 0); r < kRows; ++r) {
        if (plan[r].from == pc::Screen::kCols || plan[r].pair != pair) continue;
        for (int below = r + 1; below < kRows; ++below)
            if (plan[below].from < pc::Screen::kCols) return r;
        return kRows;
    }
    return kRows;
}

EraseStrokes::EraseStrokes(FILE* terminal, const TerminalStrings& strings)
    : terminal_(terminal), strings_(strings) {
    pending().clear();
    getyx(*loaded_curses().curscr, home_row_, home_col_);
}

void EraseStrokes::clear() {
    const Curses& c = loaded_curses();
    c.vid_puts(A_NORMAL, 0, nullptr, to_pending);
    // Pair 0 is white on black, but curses writes its colours only when it clears the screen
    // itself: written here, so that the clear is in black.
    put(c.tiparm(strings_.setaf.c_str(), COLOR_WHITE));
    put(c.tiparm(strings_.setab.c_str(), COLOR_BLACK));
    put(strings_.clear.c_str());
    for (int row = 0; row < getmaxy(*c.curscr); ++row) record_blanks(row, 0, 0);
    // Else curses clears it again, a cell at a time.
    for (WINDOW* w : {*c.stdscr, *c.curscr, *c.newscr}) c.clearok(w, FALSE);
}

std::array<int, pc::Screen::kRows> EraseStrokes::erase(const ErasePlan& plan) {
    const int screen_end = screen_end_row(plan);
    std::array<int, pc::Screen::kRows> erased;
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        erased[r] = r > screen_end ? 0 : plan[r].from;
        if (r == screen_end) {
            erase_from(r, plan[r].from, plan[r].pair, true);
        } else if (r < screen_end && plan[r].from < pc::Screen::kCols) {
            erase_from(r, plan[r].from, plan[r].pair, false);
        }
    }
    const Curses& c = loaded_curses();
    if (pending().empty()) return erased;
    put(c.tiparm(strings_.cup.c_str(), home_row_, home_col_));
    c.wmove(*c.curscr, home_row_, home_col_);
    std::fwrite(pending().data(), 1, pending().size(), terminal_);
    std::fflush(terminal_);
    pending().clear();
    return erased;
}

void EraseStrokes::erase_from(int row, int col, short pair, bool to_screen_end) {
    const Curses& c = loaded_curses();
    put(c.tiparm(strings_.cup.c_str(), row, col));
    c.vid_puts(A_NORMAL, pair, nullptr, to_pending);
    put((to_screen_end ? strings_.ed : strings_.el).c_str());
    const int last = to_screen_end ? getmaxy(*c.curscr) - 1 : row;
    for (int r = row; r <= last; ++r) record_blanks(r, r == row ? col : 0, pair);
}

void EraseStrokes::put(const char* capability_string) {
    loaded_curses().tputs(capability_string, 1, to_pending);
}

void EraseStrokes::record_blanks(int row, int col, short pair) {
    const Curses& c = loaded_curses();
    const wchar_t blank[2] = {L' ', L'\0'};
    cchar_t cc;
    c.setcchar(&cc, blank, A_NORMAL, pair, nullptr);
    if (c.wmove(*c.curscr, row, col) != ERR) c.whline_set(*c.curscr, &cc, getmaxx(*c.curscr) - col);
}

}  // namespace terminal
