#include "tesskar/menu.h"

#include <array>
#include <string>
#include <string_view>

#include "tesskar/console.h"
#include "tesskar/data_sheet.h"
#include "tesskar/field_pages.h"
#include "tesskar/product_info.h"
#include "tesskar/settings.h"

namespace tesskar {
namespace {

constexpr uint8_t kEntryColumn = 4;
constexpr uint8_t kPage1FirstRow = 8;
constexpr uint8_t kPage2FirstRow = 9;
constexpr uint8_t kHintRow = 21;

constexpr std::array<std::string_view, 12> kPage1 = {
    "(0) Help",
    "(1) Read Product information from EEPROM",
    "(2) Read/Write Asset Tag from/to EEPROM     (Max.=20 characters)",
    "(3) Read/Write Serial Number from/to EEPROM.(Max. = 10 Characters)",
    "(4) Read/Write Notebook Model from/to EEPROM.(Max.= 34 characters)",
    "(5) Read/Write Warranty info from/to EEPROM.(Max.=20 characters)",
    "(6) Read/Write GUID Number from/to EEPROM. (Max.= 16 hex digits)",
    "(7) Read/Write UUID Number from/to EEPROM. (Max.=32 hex digits)",
    "(8) Read/Write OEM Branding ID from/to EEPROM.(Max.=02 hex digits)",
    "(K) Read/Write Keyboard Matrix from/to EEPROM.(Max.=02 hex digits)",
    "(Q) Read/Write Playdeck flag from/to EEPROM.(Max.=02 hex digits)",
    "(P) Read/Write Project Rev from/to EEPROM. (Max. = 02 hex digits)",
};

constexpr std::array<std::string_view, 7> kPage2 = {
    "(F) Read/Write Floppy Drive status from/to EEPROM.(Max.=02 hex digits)",
    "(O) Read/Write OS SKU from/to EEPROM",
    "(L) Read/Write localization code from/to EEPROM",
    "(W) Read/Write Wall Paper Flag from/to EEPROM",
    "(E) Dump EEPROM Values into eeprom.txt",
    "(T) Load eeprom.txt values into EEPROM",
    "(Y) Read/Write Value About Channel ID",
};

constexpr std::string_view kHint =
    "select next page using up or down key.If exit, please press ESC";

constexpr std::array<std::string_view, 14> kUsage = {
    "\n  Usage: TESSKAR [options] \n",
    "\n  options:",
    "\n  </?>          : Help Menu",
    "\n  </RE>         : Read Data from EEPROM according to defined address",
    "\n  </RD>         : Read Data from EEPROM by user input address ",
    "\n  </WZ>         : Write Zero to EEPROM from 0x00 - 0xff.",
    "\n  </WF>         : Write 0xFF to EEPROM from 0x00 - 0xff.",
    "\n  </WH> <Start address> <End address> [String]",
    "\n                : Write Hex Digits to EEPROM",
    "\n  </WC> <Start address> <End address> [String]",
    "\n                : Write Ascii Characters to EEPROM",
    "\n  </dmp>   dump EEPROM a file(eeprom.txt)",
    "\n  </load>  load eeprom.txt into EEPROM\n",
    "\n  Press any key to return to Main Menu",
};

enum class Action { none, usage, product_info, field_page, dump, load };

struct MenuKey {
    uint16_t code;
    Action action;
    char page;  // the field page's menu key
    int result;
};

constexpr std::array<MenuKey, 32> kMenuKeys = {{
    {key::kEsc, Action::none, 0, kLeaveMenu},     {key::kUp, Action::none, 0, kShowPage1},
    {key::kDown, Action::none, 0, kShowPage2},    {0x0B30, Action::usage, 0, kPageDone},
    {0x0231, Action::product_info, 0, kPageDone}, {0x0332, Action::field_page, '2', kPageDone},
    {0x0433, Action::field_page, '3', kPageDone}, {0x0534, Action::field_page, '4', kPageDone},
    {0x0635, Action::field_page, '5', kPageDone}, {0x0736, Action::field_page, '6', kPageDone},
    {0x0837, Action::field_page, '7', kPageDone}, {0x0938, Action::field_page, '8', kPageDone},
    {0x254B, Action::field_page, 'K', kPageDone}, {0x256B, Action::field_page, 'K', kPageDone},
    {0x1051, Action::field_page, 'Q', kPageDone}, {0x1071, Action::field_page, 'Q', kPageDone},
    {0x1950, Action::field_page, 'P', kPageDone}, {0x1970, Action::field_page, 'P', kPageDone},
    {0x2146, Action::field_page, 'F', kPageDone}, {0x2166, Action::field_page, 'F', kPageDone},
    {0x184F, Action::field_page, 'O', kPageDone}, {0x186F, Action::field_page, 'O', kPageDone},
    {0x264C, Action::field_page, 'L', kPageDone}, {0x266C, Action::field_page, 'L', kPageDone},
    {0x1157, Action::field_page, 'W', kPageDone}, {0x1177, Action::field_page, 'W', kPageDone},
    {0x1245, Action::dump, 0, kPageDone},         {0x1265, Action::dump, 0, kPageDone},
    {0x1454, Action::load, 0, kPageDone},         {0x1474, Action::load, 0, kPageDone},
    {0x1559, Action::field_page, 'Y', kPageDone}, {0x1579, Action::field_page, 'Y', kPageDone},
}};

template <size_t N>
void print_entries(pc::Pc& pc, const std::array<std::string_view, N>& entries, uint8_t first) {
    for (size_t i = 0; i < N; ++i) {
        set_cursor(pc, static_cast<uint8_t>(first + i), kEntryColumn);
        print_raw(pc, entries[i]);
    }
}

}  // namespace

void show_banner(pc::Pc& pc) {
    print(pc, "\n %s OSTREL CONFIDENTIAL %s", std::string(30, '*').c_str(),
          std::string(27, '*').c_str());
    const std::string rule(21, '=');
    print(pc, "\n %s EEPROM Utility Ver2.2.8 10/18/2007 %s", rule.c_str(), rule.c_str());
    print(pc, "\n   Models Supported:");
    print_raw(pc, "\n    Ostrel Lumara: ");
    print_raw(pc, settings::kLumaraModels);
    print_raw(pc, "\n    Tessivo: ");
    print_raw(pc, settings::kTessivoModels);
    print_raw(pc, "\n    ");
    print_raw(pc, settings::kThirdLineLabel);
    print_raw(pc, ": ");
    print_raw(pc, settings::kThirdLineModels);
    print_raw(pc, " \n");
}

void show_usage(pc::Pc& pc) {
    prepare_screen(pc);
    show_banner(pc);
    for (std::string_view line : kUsage) print_raw(pc, line);
    read_key(pc);
}

void show_menu_page(pc::Pc& pc, int page) {
    if (page == 2) {
        print_entries(pc, kPage2, kPage2FirstRow);
    } else {
        print_entries(pc, kPage1, kPage1FirstRow);
    }
    set_cursor(pc, kHintRow, kEntryColumn);
    print_raw(pc, kHint);
}

int dispatch_menu_key(pc::Pc& pc, uint16_t key) {
    for (const MenuKey& entry : kMenuKeys) {
        if (entry.code != key) continue;
        switch (entry.action) {
            case Action::none: break;
            case Action::usage: show_usage(pc); break;
            case Action::product_info: show_product_info(pc); break;
            case Action::field_page: open_field_page(pc, entry.page); break;
            // From the menu the outcome is only what the screen said: there is no exit status.
            case Action::dump: (void)dump_data_sheet(pc, Started::menu); break;
            case Action::load: (void)load_data_sheet(pc, Started::menu); break;
        }
        return entry.result;
    }
    return kPageDone;  // any other key, 9 and keypad keys included, selects nothing
}

void run_menu(pc::Pc& pc) {
    int page = 1;
    for (;;) {
        prepare_screen(pc);
        show_banner(pc);
        show_menu_page(pc, page);
        const int result = dispatch_menu_key(pc, read_key(pc));
        if (result == kLeaveMenu) return;
        page = result == kShowPage2 ? 2 : 1;
    }
}

}  // namespace tesskar
