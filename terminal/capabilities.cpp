#include "terminal/capabilities.h"

#include <curses.h>
#include <term.h>

namespace terminal {

bool terminal_is_known(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return false;
    del_curterm(cur_term);
    return true;
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

}  // namespace terminal
