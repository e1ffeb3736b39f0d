#include "dovel/info_screens.h"

#include <string>

#include "dovel/console.h"
#include "dovel/settings.h"

namespace dovel {

namespace {

constexpr int kHelpRule = 73;

constexpr std::string_view kHelpHead[] = {
    "COMMAND LINE PARAMETERS DESCRIPTION:",
    "\n-------------------------------------------------------------------------",
    "\n/?                 : Show this help message.",
    "\n--help             : Show this help message.",
    "\n--displayall       : Show all data in EEPROM.",
    "\n--wassettag string : Write Asset Tag to EEPROM",
    "\n--wmodel string    : Write Notebook model to EEPROM",
};

constexpr std::string_view kHelpTail[] = {
    "\n\nWarning : string/number will be truncated if too long!",
    "\n\nExamples : ",
    "\n\tdovel --displayall",
    "\n\tdovel --wserialnum FW32167883",
};

constexpr std::string_view kKeyHelpTitle =
    "KEY              DESCRIPTION                            \t\t \n";
constexpr std::string_view kKeyHelp[] = {
    "LEFT ARROW     : Move cursor left.\n",
    "RIGHT ARROW    : Move cursor right.\n",
    "BACKSPACE      : Delete current character and move cursor left\n",
    "DEL\t       : Delete current character and move cursor right\n",
    "ENTER \t       : Save the settings to EEPROM.\n",
    "ESC\t       : Exit program or return to main menu.\n",
    "\n\n",
    "Note: GUID and UUID are numeric fields, that can only input Hex number.\n\n",
    "\nPress any key to continue:",
};

void print_rule(Session& s, int width) {
    s.pc.print(std::string(static_cast<size_t>(width), '-'));
    s.pc.print("\n");
}

void return_to_menu(Session& s) {
    s.pc.print("\nPress any key to return to Main Menu:");
    wait_for_key(s.pc);
}

}  // namespace

void show_all_fields(Session& s) {
    s.pc.clrscr();
    s.pc.print(s.edition.display_header);
    print_rule(s, s.edition.display_rule);
    for (const DisplayRow& row : s.edition.display) {
        if (!row.when_flags.holds(s.flags) || !row.when_byte.holds(s.image())) continue;
        const auto bytes = s.image().subspan(row.offset, row.length);
        s.pc.print(row.label);
        if (row.shown_as == FieldKind::text) {
            print_chars(s.pc, bytes);
        } else {
            print_hex(s.pc, bytes);
        }
        s.pc.print(row.trailer);
    }
    if (!s.command_line_mode) return_to_menu(s);
}

void show_command_help(Session& s) {
    for (std::string_view line : kHelpHead) s.pc.print(line);
    for (const Line& line : s.edition.help_switches)
        if (line.when.holds(s.flags)) s.pc.print(line.text);
    for (std::string_view line : kHelpTail) s.pc.print(line);
    s.pc.printf("\n\tdovel --wmodel %.*s", static_cast<int>(settings::kHelpExampleModel.size()),
                settings::kHelpExampleModel.data());
    s.pc.print("\n\n");
}

void show_key_help(Session& s) {
    s.pc.clrscr();
    s.pc.print(kKeyHelpTitle);
    print_rule(s, kHelpRule);
    for (std::string_view line : kKeyHelp) s.pc.print(line);
    wait_for_key(s.pc);
    s.pc.clrscr();
    show_command_help(s);
    return_to_menu(s);
}

}  // namespace dovel
