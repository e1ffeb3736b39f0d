#include "dovel/field_page.h"

#include <algorithm>

#include "dovel/console.h"
#include "dovel/line_editor.h"

namespace dovel {

namespace {

void show_field(Session& s, const Field& field) {
    const auto bytes = s.image().subspan(field.offset, field.length);
    s.pc.clrscr();
    s.pc.print("\n");
    s.pc.print(field.label);
    if (field.kind == FieldKind::text) {
        print_chars(s.pc, bytes);
        std::ranges::copy(bytes, s.edit.begin());
    } else {
        s.pc.gotoxy(static_cast<int>(field.label.size()) + 1, 2);
        print_hex(s.pc, bytes);
    }
    s.pc.print("]\n");
    s.pc.print("\n\n");
    s.pc.printf("OFFSET              : %02Xh\n\n", field.offset);
    s.pc.printf("STRING LENGTH       : %d bytes\n\n", field.length);
    s.pc.print("Save to EEPROM      : <Enter>\n");
    s.pc.print("Return to Main Menu : <ESC>\n");
}

}  // namespace

void run_field_page(Session& s, const Field& field) {
    if (!s.command_line_mode) show_field(s, field);
    if (field.kind == FieldKind::text) {
        edit_text_field(s, field.offset, field.length);
    } else {
        edit_hex_field(s, field.offset, field.digits());
    }
}

}  // namespace dovel
