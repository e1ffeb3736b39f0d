#include "terminal/screen_painter.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "pc/cp437.h"
#include "terminal/curses_library.h"

namespace terminal {

namespace {

// Text attribute colour numbers (blue is 1, red is 4) against curses' (red is 1, blue is 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr short kBright = 8;
constexpr int kCombinations = 16 * 16;
constexpr pc::Cell kClearedCell{' ', 0x07};  // what the painter's clear leaves
// A cursor move and an erase, about as many bytes as painting this many cells.
constexpr int kEraseCost = 10;

int cursor_visibility(pc::CursorShape s) {
    switch (s) {
        case pc::CursorShape::hidden: return 0;
        case pc::CursorShape::block: return 2;
        case pc::CursorShape::underline: break;
    }
    return 1;
}

}  // namespace

std::vector<std::string> wrapped(const std::string& text, int width) {
    const size_t w = static_cast<size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        at = end + 1;
        while (word.size() > w) {  // a word longer than the line is cut
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, w));
            word.erase(0, w);
        }
        if (!line.empty() && line.size() + 1 + word.size() > w)
            lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

CellStyle style_for(uint8_t attr, bool blink_enabled, int colours) {
    const int fg = attr & 0x0F, bg = attr >> 4 & 0x07;
    const bool high_bit = attr & 0x80;
    CellStyle s;
    s.blink = high_bit && blink_enabled;
    const bool bright_fg = fg & 0x08, bright_bg = high_bit && !blink_enabled;
    if (colours < 8) {
        s.reverse = bg != 0;
        s.bold = bright_fg;
        return s;
    }
    s.fg = kCursesColour[fg & 0x07];
    s.bg = kCursesColour[bg];
    if (colours >= 16) {
        if (bright_fg) s.fg += kBright;
        if (bright_bg) s.bg += kBright;
    } else {
        s.bold = bright_fg;
    }
    return s;
}

ScreenPainter::ScreenPainter(bool utf8) : pairs_(kCombinations, 0) {
    for (int ch = 0; ch < 256; ++ch)
        glyphs_[ch] = utf8 ? static_cast<wchar_t>(pc::cp437::to_unicode(static_cast<uint8_t>(ch)))
                           : static_cast<wchar_t>(pc::cp437::to_ascii(static_cast<uint8_t>(ch)));
    take_looks(blink_);
}

void ScreenPainter::take_looks(bool blink_enabled) {
    blink_ = blink_enabled;
    for (int attr = 0; attr < 256; ++attr)
        looks_[attr] = style_for(static_cast<uint8_t>(attr), blink_, colours_);
}

void ScreenPainter::start(FILE* terminal) {
    terminal_ = terminal;
    strings_ = terminal_strings();
    const Curses& c = loaded_curses();
    if (!c.has_colors() || c.start_color() == ERR) return;
    colours_ = *c.colors;
    take_looks(blink_);
    valid_ = false;
    erases_ = colours_ >= 8 && c.tigetflag("bce") <= 0 && !strings_.el.empty() &&
              !strings_.ed.empty() && !strings_.clear.empty() &&
              erases_in_background_unannounced(std::getenv("TERM"), std::getenv("TMUX"),
                                               std::getenv("STY"));
    if (!erases_) return;
    // Curses would clear the terminal a cell at a time at its first refresh (reading a key
    // refreshes a touched screen): the first paint clears it instead. What curses has written
    // so far goes out now, ahead of the painter's strokes.
    for (WINDOW* w : {*c.stdscr, *c.curscr, *c.newscr}) c.clearok(w, FALSE);
    c.wtouchln(*c.stdscr, 0, getmaxy(*c.stdscr), 0);
    c.refresh();
}

void ScreenPainter::invalidate() {
    valid_ = false;
    too_small_ = false;
    cursor_visibility_ = -1;
    const Curses& c = loaded_curses();
    c.clearok(*c.curscr, TRUE);
}

void ScreenPainter::paint(const pc::Screen& screen) {
    const Curses& c = loaded_curses();
    int rows = 0, cols = 0;
    getmaxyx(*c.stdscr, rows, cols);
    if (rows < pc::Screen::kRows || cols < pc::Screen::kCols) {
        paint_too_small(rows, cols);
    } else {
        paint_cells(screen);
        show_cursor(screen);
    }
    c.refresh();
}

void ScreenPainter::paint_cells(const pc::Screen& screen) {
    if (too_small_ || screen.blink() != blink_) valid_ = false;
    if (too_small_) loaded_curses().erase();
    too_small_ = false;
    if (screen.blink() != blink_) take_looks(screen.blink());
    std::array<int, pc::Screen::kRows> erased;
    erased.fill(pc::Screen::kCols);
    if (erases_) erased = erase_blank_runs(screen);
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        for (int c = 0; c < pc::Screen::kCols; ++c) {
            pc::Cell& shown = drawn_[r * pc::Screen::kCols + c];
            const pc::Cell cell = screen.cell(r, c);
            if (valid_ && c < erased[r] && shown == cell) continue;
            draw_cell(r, c, cell);
            shown = cell;
        }
    }
    valid_ = true;
}

// Every cell from an erased run's start is drawn again, so that curses paints those the erase
// did not leave as wanted and its own copy of the screen is the picture again.
std::array<int, pc::Screen::kRows> ScreenPainter::erase_blank_runs(const pc::Screen& screen) {
    EraseStrokes strokes(terminal_, strings_);
    if (!valid_) {
        strokes.clear();
        loaded_curses().erase();  // the screen curses draws from: blank like the terminal
        drawn_.fill(kClearedCell);
        valid_ = true;
    }
    ErasePlan plan;
    for (int r = 0; r < pc::Screen::kRows; ++r) plan[r] = row_erase(screen, r);
    return strokes.erase(plan);
}

// The erase takes the look of the row's last cell, when that is a blank in a plain colour;
// it leaves as wanted the blanks that look the same.
RowErase ScreenPainter::row_erase(const pc::Screen& screen, int row) {
    const pc::Cell last = screen.cell(row, pc::Screen::kCols - 1);
    const CellStyle& look = looks_[last.attr];
    const bool plain = look.fg == COLOR_WHITE && !look.bold && !look.blink && !look.reverse;
    if (!plain || glyphs_[last.ch] != L' ') return {};
    RowCells changed, left;
    for (int c = 0; c < pc::Screen::kCols; ++c) {
        const pc::Cell cell = screen.cell(row, c);
        changed[c] = drawn_[row * pc::Screen::kCols + c] != cell;
        left[c] = glyphs_[cell.ch] == L' ' && (cell.attr == last.attr || looks_[cell.attr] == look);
    }
    return {erase_start(changed, left, kEraseCost), pair_for(look), left.all()};
}

void ScreenPainter::paint_too_small(int rows, int cols) {
    if (too_small_) return;
    too_small_ = true;
    valid_ = false;
    const Curses& c = loaded_curses();
    c.erase();
    const std::string message = "This program needs a terminal of at least 80x25; this one is " +
                                std::to_string(cols) + "x" + std::to_string(rows) + ".";
    const std::vector<std::string> lines = wrapped(message, cols);
    const int top = std::max(0, rows / 2 - static_cast<int>(lines.size()) / 2);
    for (int i = 0; i < static_cast<int>(lines.size()) && top + i < rows; ++i) {
        const int width = static_cast<int>(lines[i].size());
        if (c.wmove(*c.stdscr, top + i, (cols - width) / 2) != ERR)
            c.waddnstr(*c.stdscr, lines[i].c_str(), width);
    }
    c.curs_set(0);
    cursor_visibility_ = 0;
}

void ScreenPainter::draw_cell(int row, int col, pc::Cell cell) {
    const CellStyle& style = looks_[cell.attr];
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    const Curses& c = loaded_curses();
    cchar_t cc;
    c.setcchar(&cc, text, attrs, pair_for(style), nullptr);
    // The bottom-right cell cannot advance the cursor; curses reports that but draws it.
    if (c.wmove(*c.stdscr, row, col) != ERR) c.wadd_wch(*c.stdscr, &cc);
}

short ScreenPainter::pair_for(const CellStyle& style) {
    if (style.fg < 0) return 0;
    if (style.fg == COLOR_WHITE && style.bg == COLOR_BLACK) return 0;  // curses' own pair
    short& pair = pairs_[style.fg * 16 + style.bg];
    const Curses& c = loaded_curses();
    if (pair == 0 && next_pair_ < *c.color_pairs &&
        c.init_pair(next_pair_, style.fg, style.bg) == OK)
        pair = next_pair_++;
    return pair;
}

void ScreenPainter::show_cursor(const pc::Screen& screen) {
    const Curses& c = loaded_curses();
    c.move(screen.cursor_row(), screen.cursor_col());
    const int visibility = cursor_visibility(screen.cursor_shape());
    if (visibility == cursor_visibility_) return;
    cursor_visibility_ = visibility;
    c.curs_set(visibility);
}

}  // namespace terminal
