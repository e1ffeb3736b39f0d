#include "kordu/menu.h"

#include <array>
#include <cctype>
#include <span>
#include <string_view>

#include "kordu/display.h"
#include "kordu/exit_codes.h"
#include "kordu/input_dialog.h"
#include "kordu/keyboard.h"
#include "kordu/option_selectors.h"
#include "kordu/product_info.h"
#include "kordu/settings.h"
#include "kordu/settings_backup.h"
#include "kordu/system_check.h"
#include "kordu/usage.h"

namespace kordu {

namespace {

using Lines = std::span<const std::string_view>;

constexpr int kBlockLines = 12;  // every page's item block, padded with empty lines

constexpr std::array<std::string_view, 10> kPage1Items = {
    " <0>: Help ",
    " <1>: Read/Write Serial Number.               [Offset:00]   (Max=10 characters)",
    " <2>: Read/Write Warranty Info.               [Offset:40]   (Max=20 characters)",
    " <3>: Read/Write OEM Branding ID.             [Offset:68]   (Max=01 hex digits)",
    " <4>: Read/Write GUID Number.                 [Offset:98]   (Max=08 hex digits)",
    " <5>: Read/Write UUID Number.                 [Offset:A0]   (Max=16 hex digits)",
    " <6>: Read/Write Asset Tag.                   [Offset:B0]   (Max=20 characters)",
    " <7>: Read/Write Playdeck Install Selection.  [Offset:C4,C5](Max=01 hex digits)",
    " <8>: Read/Write Model ID.                    [Offset:D2]   (Max=32 characters)",
    " <P>: Read/Write Product Number.              [Offset:F2]   (Max=14 characters)",
};
constexpr std::array<std::string_view, 2> kTvItems = {" <9>: Reset TV format.",
                                                      " <S>: Set Branding."};
constexpr std::array<std::string_view, 7> kPage2Items = {
    " <K>: Read/Write Keborad Type.                [Offset:C6]   (Max=01 hex digits)",
    " <O>: Read/Write OS SKU.                      [Offset:C7]   (Max=01 hex digits)",
    " <C>: Read/Write Channel ID.                  [Offset:C8]   (Max=01 hex digits)",
    " <L>: Read/Write Corvane Logo.                 [Offset:C9]   (Max=01 hex digits)",
    " <W>: Read/Write Wallpaper Selection.         [Offset:CA]   (Max=01 hex digits)",
    " <T>: Read/Write Location Code To support CTO.[Offset:CB~CD](Max=03 hex digits)",
    " <J>: Read/Write Project Type.                [Offset:CE]   (Max=01 hex digits)",
};
constexpr std::array<std::string_view, 2> kPage3Items = {
    " <B>: Backup Settings to file                              (Max path length=40)",
    " <R>: Restore Settings from file                           (Max path length=40)",
};

constexpr std::string_view kNextHint =
    "                                                           <Enter> Next page ";
constexpr std::string_view kBothHint =
    "    <BackSpace>Previous page                               <Enter> Next page ";
constexpr std::string_view kPreviousHint =
    "    <BackSpace>Previous page                                                 ";

constexpr std::array<FieldEditor, 9> kFields = {{
    {.page = 1,
     .key = '1',
     .title = " Serial Number: [",
     .offset = 0x00,
     .bytes = 10,
     .type = kTextField},
    {.page = 1,
     .key = '2',
     .title = " Warranty info.: [",
     .offset = 0x40,
     .bytes = 20,
     .type = kTextField},
    {.page = 1, .key = '3', .title = " Brand ID: [", .offset = 0x68, .bytes = 1, .type = kHexField},
    {.page = 1, .key = '4', .title = " GUID: [", .offset = 0x98, .bytes = 8, .type = kHexField},
    {.page = 1, .key = '5', .title = " UUID: [", .offset = 0xA0, .bytes = 16, .type = kHexField},
    {.page = 1,
     .key = '6',
     .title = " Asset Tag: [",
     .offset = 0xB0,
     .bytes = 20,
     .type = kTextField},
    {.page = 1,
     .key = '8',
     .title = " Model ID: [",
     .offset = 0xD2,
     .bytes = 32,
     .type = kTextField,
     .trailer = Trailer::model_id,
     .resets_tv = true},
    {.page = 1,
     .key = 'P',
     .title = " Product Number: [",
     .offset = 0xF2,
     .bytes = 14,
     .type = kTextField,
     .resets_tv = true},
    {.page = 2,
     .key = 'T',
     .title = "LOC# : [",
     .offset = 0xCB,
     .bytes = 3,
     .type = kTextField,
     .trailer = Trailer::loc},
}};

// Letters are taken in either case.
bool is_key(char key, uint8_t ch) {
    return ch == key || (std::isalpha(static_cast<unsigned char>(key)) && ch == std::tolower(key));
}

void print_lines(pc::Pc& pc, Lines lines) {
    for (auto line : lines) {
        pc.print(line);
        pc.print("\n");
    }
}

void print_trailer(Session& s, Trailer trailer) {
    switch (trailer) {
        case Trailer::none: s.pc.print("]\n"); break;
        case Trailer::model_id:
            s.pc.print("]\n\n");
            print_lines(s.pc, settings::kModelIdFormatLines);
            break;
        case Trailer::loc:
            s.pc.print("]\n");
            s.pc.print("\n");
            s.pc.print("\n    For BTO ,it is from the last three bytes of SKU# 'xxxxxx#yyy'.\n");
            s.pc.print("\n    For CTO ,SKU# is set to base unit AV ,so no 'xxxxxx#yyy'.\n");
            break;
    }
}

void edit_field(Session& s, const FieldEditor& f) {
    s.pc.print(f.title);
    if (f.type == kTextField) {
        read_str_data(s, f.offset, f.bytes);
    } else {
        read_hex_data(s, f.offset, f.bytes);
    }
    print_trailer(s, f.trailer);
    s.pc.print("\n Write:");
    s.tmpbuf.fill(0);
    for (int k = 0; k < f.bytes; ++k) s.tmpbuf[k] = s.rom.at(f.offset + k);
    if (!inputdiag(s.pc, f.type, f.bytes, s.tmpbuf)) {
        s.pc.print("Write Failed!\n");
        return;
    }
    s.rom.put(f.offset, std::span(s.tmpbuf).first(f.bytes));
    s.rom.write_rom_data();
    s.pc.print("\nWrite Succeed!");
    if (f.resets_tv && config(s.pc)) {
        s.rom.Reset_TV_Format();
        s.pc.print("\nReset TV Format Succeed!");
    }
    get_key(s.pc);
}

void block(pc::Pc& pc, Lines items, Lines more = {}) {
    print_lines(pc, items);
    print_lines(pc, more);
    for (size_t n = items.size() + more.size(); n < kBlockLines; ++n) pc.print("\n");
}

void show_page_block(Session& s, int page) {
    switch (page) {
        case 1: return block(s.pc, kPage1Items, config(s.pc) ? Lines(kTvItems) : Lines());
        case 2: return block(s.pc, kPage2Items);
        default: return block(s.pc, kPage3Items);
    }
}

std::string_view hint(Session& s, int page) {
    switch (page) {
        case 1: return config(s.pc) ? std::string_view() : kNextHint;
        case 2: return kBothHint;
        default: return kPreviousHint;
    }
}

// The menu's own keys; the field editors and option selectors come after them.
struct Command {
    int page;  // 0: every page
    char key;
    void (*action)(Session& s, int& page);
};

constexpr std::array<Command, 12> kCommands = {{
    {0, 'D', [](Session& s, int&) { Read_Product_Info(s); }},
    {0, 'Q', [](Session& s, int&) { s.pc.exit(kExitOk); }},
    {1, kCharEnter,
     [](Session& s, int& page) {
         if (!config(s.pc)) page = 2;
     }},
    {1, '0',
     [](Session& s, int& page) {
         Helpmsg(s);
         page = 1;
     }},
    {1, '7', [](Session& s, int&) { select_playdeck(s); }},
    {1, '9',
     [](Session& s, int&) {
         if (config(s.pc)) reset_tv_format(s);
     }},
    {1, 'S',
     [](Session& s, int&) {
         if (config(s.pc)) return select_branding(s);
         get_key(s.pc);
     }},
    {2, kCharBackspace, [](Session&, int& page) { page = 1; }},
    {2, kCharEnter, [](Session&, int& page) { page = 3; }},
    {3, kCharBackspace, [](Session&, int& page) { page = 2; }},
    {3, 'B', [](Session& s, int&) { backup_prompt(s); }},
    {3, 'R', [](Session& s, int&) { restore_prompt(s); }},
}};

}  // namespace

std::span<const FieldEditor> field_editors() {
    return kFields;
}

uint16_t RWmsg(Session& s, int page) {
    Show_confidential(s.pc);
    s.pc.print(" ====================  EEPROM Utility v3.A.0  2008/01/03  =====================\n");
    s.pc.print(" Models Supported:\n");
    print_lines(s.pc, settings::kModelLines);
    s.pc.print("\n");
    s.pc.print(" <D>: Dump Product Information.                                      \n");
    s.pc.print(" <Q>: EXIT\n\n");
    show_page_block(s, page);
    s.pc.print("                        Please Enter Your Choice:");
    if (auto h = hint(s, page); !h.empty()) {
        s.pc.print("\n\n");
        s.pc.print(h);
        s.pc.print("\n");
    }
    return get_key(s.pc);
}

void RWmnu(Session& s, uint16_t ch, int& page) {
    s.pc.clrscr();
    uint8_t key = static_cast<uint8_t>(ch);
    for (const Command& c : kCommands) {
        if ((c.page == 0 || c.page == page) && is_key(c.key, key)) return c.action(s, page);
    }
    for (const FieldEditor& f : kFields) {
        if (f.page == page && is_key(f.key, key)) return edit_field(s, f);
    }
    if (page == 2) select_option(s, key);
}

void run_menu(Session& s) {
    int page = 1;
    while (true) RWmnu(s, RWmsg(s, page), page);
}

}  // namespace kordu
