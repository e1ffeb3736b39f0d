/*
 * Draws two pages of product fields from tables and moves between them by key. Read_Product_Info
 * clears the screen, prints the current page's table row by row and then waits for a key, so a key
 * it doesn't know just redraws the page. print_row fetches each value from the session by the
 * row's kind, offset and length. No field is edited here, though page 2 corrects the keyboard type
 * in the working buffer before its rows are read.
 */
#include "kordu/product_info.h"

#include <array>

#include "kordu/display.h"
#include "kordu/exit_codes.h"
#include "kordu/keyboard.h"
#include "kordu/option_selectors.h"

namespace kordu {

namespace {

enum class Shown { text, hex, option, playdeck };

// One row of a page: label, then the value as the kind says, then the closing text (for an
// option, "]" and the label routine's name of the value).
struct Row {
    const char* label;
    Shown kind;
    uint8_t offset;
    int length;
    // Called without a null test for option and playdeck rows, so these must set it. Text and hex
    // rows return before the call and carry nullptr.
    void (*name)(pc::Pc&, int);
};

constexpr std::array<Row, 9> kPage1 = {{
    {"\n           Serial Number [00]: [", Shown::text, 0x00, 18, nullptr},
    {"\n          Warranty info. [40]: [", Shown::text, 0x40, 20, nullptr},
    {"\n                Brand ID [68]: [", Shown::hex, 0x68, 1, nullptr},
    {"\n                    GUID [98]: [", Shown::hex, 0x98, 8, nullptr},
    {"\n                    UUID [16]: [", Shown::hex, 0xA0, 16, nullptr},
    {"\n               Asset Tag [B0]: [", Shown::text, 0xB0, 20, nullptr},
    {"\n         PD Selection [C4,C5]: [", Shown::playdeck, 0xC4, 2, PDselection},
    {"\n                Model ID [D2]: [", Shown::text, 0xD2, 32, nullptr},
    {"\n          Product Number [F2]: [", Shown::text, 0xF2, 14, nullptr},
}};

constexpr std::array<Row, 7> kPage2 = {{
    {"\n             Keyborad ID [C6]: [", Shown::option, 0xC6, 1, Keyboard_Type},
    {"\n                  OS Sku [C7]: [", Shown::option, 0xC7, 1, OS_Sku},
    {"\n              Channel ID [C8]: [", Shown::option, 0xC8, 1, Channel_ID},
    {"\n             Corvane Logo [C9]: [", Shown::option, 0xC9, 1, CvnLogo},
    {"\n     Wallpaper Selection [CA]: [", Shown::option, 0xCA, 1, CvnSystem_Enclosure},
    {"\n                 LOC# [CB~CD]: [", Shown::text, 0xCB, 3, nullptr},
    {"\n            Project Type [CE]: [", Shown::option, 0xCE, 1, Project_Type},
}};

constexpr int total = 2;

void print_row(Session& s, const Row& row) {
    s.pc.print(row.label);
    int value = 0;
    switch (row.kind) {
        case Shown::text: read_str_data(s, row.offset, row.length); return s.pc.print("]\n");
        case Shown::hex: read_hex_data(s, row.offset, row.length); return s.pc.print("]\n");
        case Shown::option: value = read_hex_data(s, row.offset); break;
        // The value is split over two bytes, bit 0 in C4h and the rest in C5h: 5 is stored as 01h
        // and 02h. playdeck_install joins them, so the joined number is printed here instead of
        // the raw bytes.
        case Shown::playdeck:
            value = playdeck_install(s);
            s.pc.printf("%02X", value);
            break;
    }
    s.pc.print("]");
    row.name(s.pc, value);
    s.pc.print("\n");
}

void show_page1(Session& s) {
    for (const Row& row : kPage1) print_row(s, row);
    // Each row takes two line breaks, so nine rows and these three make 21, the same as page 2's
    // 14 + 7. Adding a row means removing two breaks here.
    s.pc.print("\n\n\n");
    s.pc.print("                                  <Q>:Quit <Esc>:Return      <Enter> Next page\n");
}

void show_page2(Session& s) {
    // Must come before the rows: the first one reads the keyboard type byte that this corrects.
    correct_keyboard_type(s);
    for (const Row& row : kPage2) print_row(s, row);
    // Two fewer rows than page 1: the footer still stands on the screen's last text row.
    s.pc.print("\n\n\n\n\n\n\n");
    s.pc.print("  <BackSpace>Previous page        <Q>:Quit <Esc>:Return      \n");
}

}  // namespace

void Read_Product_Info(Session& s) {
    int page = 1;
    while (true) {
        s.pc.clrscr();
        s.pc.printf(
            " ====================      Product Information   %d / %d  "
            "=======================\n\n",
            page, total);
        if (page == 1) {
            show_page1(s);
        } else {
            // Any page but 1 lands here, so a larger total needs a branch of its own.
            show_page2(s);
        }
        switch (get_char(s.pc)) {
            case 'Q':
            case 'q': s.pc.clrscr(); s.pc.exit(kExitOk);
            // Paging stops at both ends: on page 1 this key leaves page at 1, and Enter on the
            // last page leaves it at total.
            case kCharBackspace: page = page > 1 ? page - 1 : page; break;
            case kCharEnter: page = page < total ? page + 1 : page; break;
            case kCharEsc: return;
            default: break;
        }
    }
}

}  // namespace kordu
