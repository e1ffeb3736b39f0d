/*
 * Fills one table of curses entry points on first use and hands out that same table afterwards.
 * Depending on VNB_LIBRARIES_LINKED, a member takes the address of a linked symbol or is bound by
 * name from the shared library. curses() reports a load error; loaded_curses() does not check for
 * one, so it must follow a successful curses() call.
 */
#include "terminal/curses_library.h"

#include <term.h>

#include <type_traits>

#include "pc/shared_library.h"

namespace terminal {

// The header writes these three types by hand, without term.h; a mismatch with the real
// declarations stops the build here.
static_assert(std::is_same_v<decltype(Curses::setupterm), decltype(&::setupterm)>);
static_assert(std::is_same_v<decltype(Curses::del_curterm), decltype(&::del_curterm)>);
static_assert(std::is_same_v<decltype(Curses::tputs), decltype(&::tputs)>);

namespace {

#if VNB_LIBRARIES_LINKED
// The static build links ncurses in, for systems that have none: taken as linked.
constexpr const char* kSoname = nullptr;
#define TERMINAL_CURSES_BIND(member, symbol) api.member = &::symbol;
#else
constexpr const char* kSoname = "libncursesw.so.6";  // terminfo's half comes with it
#define TERMINAL_CURSES_BIND(member, symbol) library.bind(api.member, #symbol);
#endif
#define TERMINAL_CURSES_BIND_FUNCTION(name) TERMINAL_CURSES_BIND(name, name)

struct Loaded {
    // Declared before api and so built first: the constructor body may bind symbols from it.
    pc::SharedLibrary library{kSoname};
    Curses api;

    Loaded() {
        TERMINAL_CURSES_FUNCTIONS(TERMINAL_CURSES_BIND_FUNCTION)
        TERMINAL_CURSES_BIND(setupterm, setupterm)
        TERMINAL_CURSES_BIND(del_curterm, del_curterm)
        TERMINAL_CURSES_BIND(tputs, tputs)
        TERMINAL_CURSES_BIND(stdscr, stdscr)
        TERMINAL_CURSES_BIND(curscr, curscr)
        TERMINAL_CURSES_BIND(newscr, newscr)
        TERMINAL_CURSES_BIND(cur_term, cur_term)
        TERMINAL_CURSES_BIND(colors, COLORS)
        TERMINAL_CURSES_BIND(color_pairs, COLOR_PAIRS)
    }
};

const Loaded& loaded() {
    static const Loaded library;
    return library;
}

}  // namespace

const Curses* curses(std::string& why_not) {
    const Loaded& l = loaded();
    if (!l.library.error().empty()) {
        why_not = l.library.error();
        return nullptr;
    }
    return &l.api;
}

const Curses& loaded_curses() {
    return loaded().api;
}

}  // namespace terminal
