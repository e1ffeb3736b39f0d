// ncurses, loaded the first time a run has a terminal to show the screen on: most runs stream
// text to a file or a pipe and never start the loader's search for it.
#pragma once

#include <curses.h>

#include <string>

struct term;  // the terminal description of terminfo (term.h's TERMINAL)

namespace terminal {

// The entry points the terminal uses, each of the library's own type.
// clang-format off
#define TERMINAL_CURSES_FUNCTIONS(X)                                                           \
    X(beep) X(cbreak) X(clearok) X(curs_set) X(delscreen) X(endwin) X(erase) X(has_colors)     \
    X(init_pair) X(intrflush) X(keypad) X(meta) X(move) X(newterm) X(noecho) X(nonl)           \
    X(refresh) X(set_escdelay) X(setcchar) X(start_color) X(tigetflag) X(tigetstr) X(tiparm)   \
    X(unget_wch) X(ungetch) X(vid_puts) X(wadd_wch) X(waddnstr) X(wget_wch) X(whline_set)      \
    X(wmove) X(wtimeout) X(wtouchln)
// clang-format on

struct Curses {
#define TERMINAL_CURSES_MEMBER(name) decltype(&::name) name = nullptr;
    TERMINAL_CURSES_FUNCTIONS(TERMINAL_CURSES_MEMBER)
#undef TERMINAL_CURSES_MEMBER
    int (*setupterm)(const char*, int, int*) = nullptr;
    int (*del_curterm)(term*) = nullptr;
    int (*tputs)(const char*, int, int (*)(int)) = nullptr;
    // The library's variables.
    WINDOW** stdscr = nullptr;
    WINDOW** curscr = nullptr;
    WINDOW** newscr = nullptr;
    term** cur_term = nullptr;
    int* colors = nullptr;
    int* color_pairs = nullptr;
};

// The loaded library, or nullptr with why_not saying why it cannot be used.
const Curses* curses(std::string& why_not);
// The loaded library, once curses(why_not) has given it.
const Curses& loaded_curses();

}  // namespace terminal
