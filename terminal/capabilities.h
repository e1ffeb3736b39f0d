// What the terminal description says about the terminal the program runs on.
#pragma once

#include <string>

namespace terminal {

// Why the terminal at fd cannot show the 80x25 screen, as a line naming TERM (not set, not in
// the terminal database, or without cursor addressing); empty when it can. Checked before
// curses is started, so curses never draws on a terminal it cannot drive.
std::string why_screen_cannot_show(int fd);

// A string capability of the terminal curses has loaded; empty when it has none.
std::string capability(const char* name);

// The capabilities the painter writes itself, looked up once when curses has loaded the
// terminal: a lookup searches the description's names one by one.
struct TerminalStrings {
    std::string cup, el, ed, clear, setaf, setab;
};
TerminalStrings terminal_strings();

}  // namespace terminal
