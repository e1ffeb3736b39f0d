#include "dovel/menu.h"

#include <cctype>

#include "dovel/console.h"
#include "dovel/field_page.h"
#include "dovel/image_file.h"
#include "dovel/info_screens.h"
#include "dovel/option_page.h"

namespace dovel {

namespace {

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

void show_menu(Session& s) {
    s.pc.clrscr();
    for (const Line& line : s.edition.menu)
        if (line.when.holds(s.flags)) s.pc.print(line.text);
}

const MenuKey* find_key(const Session& s, const Key& key) {
    if (key.extended()) return nullptr;
    const int c = std::toupper(key.code);
    for (const MenuKey& row : s.edition.keys)
        if (row.key == c && row.when.holds(s.flags)) return &row;
    return nullptr;
}

template <typename Operation>
void run_file_item(Session& s, Operation operation) {
    s.pc.clrscr();
    s.pc.print("\n");
    operation(s);
    s.pc.print("\nPress any key to return to MAIN page");
    wait_for_key(s.pc);
}

[[noreturn]] void leave(Session& s) {
    s.pc.textbackground(kBlack);
    s.pc.textcolor(kLightGrey);
    s.pc.clrscr();
    s.pc.exit(0);
}

void act(Session& s, const MenuKey& row) {
    switch (row.action) {
        case Action::key_help: show_key_help(s); break;
        case Action::show_all: show_all_fields(s); break;
        case Action::field_page: run_field_page(s, *row.field); break;
        case Action::option_page: run_option_page(s, row.page()); break;
        case Action::save_file: run_file_item(s, save_image_file); break;
        case Action::load_file: run_file_item(s, load_image_file); break;
        case Action::leave: leave(s);
    }
}

}  // namespace

void run_menu(Session& s) {
    show_menu(s);
    drain_keyboard(s.pc);
    for (;;) {
        show_menu(s);
        if (const MenuKey* row = find_key(s, read_console_key(s.pc))) act(s, *row);
    }
}

}  // namespace dovel
