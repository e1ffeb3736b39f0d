#include "terminal/capabilities.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace terminal {

std::string why_screen_cannot_show(int fd) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return "TERM is not set";
    const std::string named = std::string("TERM=") + term;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return named + " is not in the terminal database";
    // A terminal that cannot place the cursor (dumb, a printing terminal) would show nothing.
    const bool addressable = !capability("cup").empty() && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!addressable) return named + " cannot place the cursor";
    return {};
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

}  // namespace terminal
