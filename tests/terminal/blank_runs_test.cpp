#include "terminal/blank_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminal::erase_start;
using terminal::RowCells;

constexpr int kCols = pc::Screen::kCols;
constexpr int kCost = 10;

// A row drawn as text: per column 'c' a changed cell the erase leaves as wanted (old text
// that is to be blank), 'C' a changed cell it does not (new text), 't' unchanged text the erase
// would destroy, '.' an unchanged blank. Columns past the text are unchanged blanks.
struct Row {
    RowCells changed, left;
};

Row row(const std::string& text) {
    Row r;
    r.left.set();
    for (size_t col = 0; col < text.size(); ++col) {
        r.changed[col] = text[col] == 'c' || text[col] == 'C';
        r.left[col] = text[col] == 'c' || text[col] == '.';
    }
    return r;
}

TEST(BlankRuns, EraseStartsWhereErasingCostsLessThanPaintingBlanks) {
    struct Case {
        const char* what;
        std::string row;
        int start;
    };
    const Case cases[] = {
        {"nothing changed", "tttt....", kCols},
        {"a line of old text cleared", std::string(10, '.') + std::string(60, 'c'), 10},
        {"fewer cleared cells than the erase costs", "ttt" + std::string(9, 'c'), kCols},
        {"just more cleared cells than the erase costs", "ttt" + std::string(11, 'c'), 3},
        // Erasing text that stays would repaint it: cheaper to paint the blanks before it.
        {"cleared cells before text that stays", std::string(15, 'c') + std::string(20, 't'),
         kCols},
        {"cleared cells before a little text that stays", std::string(40, 'c') + "tt", 0},
        {"new text over old, then cleared cells", "CCCC" + std::string(30, 'c'), 4},
        // Unchanged blanks before the changes are not erased again.
        {"blanks before the cleared cells", "....tt...." + std::string(30, 'c'), 10},
        {"the last column alone", std::string(kCols - 1, '.') + "c", kCols},
        {"the whole row", std::string(kCols, 'c'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Row r = row(c.row);
        EXPECT_EQ(erase_start(r.changed, r.left, kCost), c.start);
    }
}

// A screen's erases drawn as text, a row per character: 'b' a row wanted blank that needs
// erasing, 'x' the same in another colour pair, '.' a row wanted blank that does not, 'e' a row
// with text that erases from column 5, 't' a row with text that does not. Rows past the text
// are '.'.
terminal::ErasePlan plan(const std::string& rows) {
    terminal::ErasePlan p;
    for (int r = 0; r < pc::Screen::kRows; ++r) {
        const char row = r < static_cast<int>(rows.size()) ? rows[r] : '.';
        p[r].from = row == 'b' || row == 'x' ? 0 : row == 'e' ? 5 : kCols;
        p[r].pair = row == 'x' ? 1 : 0;
        p[r].blank = row != 'e' && row != 't';
    }
    return p;
}

TEST(BlankRuns, BlankRowsAtTheBottomAreErasedInOneStroke) {
    constexpr int kNone = pc::Screen::kRows;
    struct Case {
        const char* what;
        std::string rows;
        int screen_end;
    };
    const Case cases[] = {
        {"nothing to erase", "", kNone},
        {"with the row above them", "ttte" + std::string(21, 'b'), 3},
        {"from the first of them", "tttt" + std::string(21, 'b'), 4},
        {"some of them erased already", "ttte" + std::string(10, '.') + std::string(11, 'b'), 3},
        {"from the first of them that needs it", "tttt..bbb", 6},
        {"none of them needs it", "tttebt", kNone},
        {"the bottom row alone", std::string(24, 't') + "b", kNone},
        {"the row above in another pair", "ttte" + std::string(21, 'x'), 4},
        {"only those in the bottom row's pair",
         std::string(10, 't') + std::string(10, 'b') + std::string(5, 'x'), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(terminal::screen_end_row(plan(c.rows)), c.screen_end);
    }
}

// tmux erases in the current background though its terminal description leaves out bce; GNU
// screen does not by default, and a screen TERM inside GNU screen inside tmux is GNU screen's.
TEST(BlankRuns, TerminalsThatEraseInTheirBackgroundUnannounced) {
    struct Case {
        const char* term;
        const char* tmux;
        const char* sty;
        bool erases;
    };
    const Case cases[] = {
        {"tmux-256color", nullptr, nullptr, true},
        {"tmux", "/tmp/tmux-0/default,12,0", nullptr, true},
        {"screen-256color", "/tmp/tmux-0/default,12,0", nullptr, true},
        {"screen", "/tmp/tmux-0/default,12,0", "", true},
        {"screen-256color", "/tmp/tmux-0/default,12,0", "4242.pts-1.host", false},
        {"screen-256color", nullptr, nullptr, false},
        {"screen", "", nullptr, false},
        {"xterm-256color", "/tmp/tmux-0/default,12,0", nullptr, false},
        {"linux", nullptr, nullptr, false},
        {nullptr, "/tmp/tmux-0/default,12,0", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " TMUX=" +
                     (c.tmux ? c.tmux : "(unset)") + " STY=" + (c.sty ? c.sty : "(unset)"));
        EXPECT_EQ(terminal::erases_in_background_unannounced(c.term, c.tmux, c.sty), c.erases);
    }
}

}  // namespace
