/*
 * Checks a terminal's description before curses starts and reads capabilities from it; lookups use
 * whichever description is current, so one must be loaded first.
 */
#include "terminal/capabilities.h"

#include <cstdlib>

#include "terminal/curses_library.h"

namespace terminal {

std::string why_screen_cannot_show(int fd) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return "TERM is not set";
    const std::string named = std::string("TERM=") + term;
    std::string why_not;
    const Curses* c = curses(why_not);
    if (!c) return why_not;
    int error = 0;
    // With an error pointer given, setupterm returns ERR for an unknown terminal instead of ending
    // the program.
    if (c->setupterm(nullptr, fd, &error) != OK) return named + " is not in the terminal database";
    // A terminal that cannot place the cursor (dumb, a printing terminal) would show nothing.
    const bool addressable = !capability("cup").empty() && c->tigetflag("hc") <= 0;
    c->del_curterm(*c->cur_term);
    if (!addressable) return named + " cannot place the cursor";
    return {};
}

std::string capability(const char* name) {
    const char* s = loaded_curses().tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

TerminalStrings terminal_strings() {
    return {capability("cup"),   capability("el"),    capability("ed"),
            capability("clear"), capability("setaf"), capability("setab")};
}

}  // namespace terminal
