#include "tesskar/product_info.h"

#include <array>
#include <cstdint>
#include <vector>

#include "tesskar/console.h"
#include "tesskar/ec_eeprom.h"
#include "tesskar/model_layout.h"

namespace tesskar {
namespace {

enum class Shown { text, hex };

struct InfoRow {
    const char* label;
    uint8_t offset;  // the model row takes its place from the layout
    uint8_t length;
    Shown shown;
    const char* trailer;  // printf arguments: offset, length
};

constexpr size_t kModelRow = 0;
constexpr std::array<InfoRow, 7> kRows = {{
    {" Notebook Model   : [", 0, 0, Shown::text, "     %02Xh       %d bytes\n\n"},
    {" Serial Number    : [", 0x00, 10, Shown::text,
     "                             %02Xh       %d bytes\n\n"},
    {" Asset Tag        : [", 0xB0, 20, Shown::text, "                   %02Xh       %d bytes\n\n"},
    {" Warranty Info    : [", 0x40, 20, Shown::text, "                   %02Xh       %d bytes\n\n"},
    {" GUID Number        : [", 0x98, 8, Shown::hex,
     "                     %02Xh       %d bytes\n\n"},
    {" UUID Number        : [", 0xA0, 16, Shown::hex, "     %02Xh       %d bytes\n\n"},
    {" Barranding ID      : [", 0x68, 1, Shown::hex,
     "                                   %02Xh       01 bytes\n"},
}};

void print_row(pc::Pc& pc, const InfoRow& row, const std::vector<uint8_t>& bytes) {
    print(pc, "%s", row.label);
    if (row.shown == Shown::text) {
        const uint8_t r = cursor_row(pc), s = cursor_column(pc);
        print_raw(pc, bytes);
        // A tab or line end inside the text must not move the bracket.
        set_cursor(pc, r, static_cast<uint8_t>(s + row.length));
    } else {
        print_hex(pc, bytes);
    }
    print(pc, "]");
    print(pc, row.trailer, row.offset, row.length);
}

}  // namespace

void show_product_info(pc::Pc& pc) {
    const ModelLayout layout = detect_model_layout(pc);
    prepare_screen(pc);
    hide_cursor(pc);
    print(pc, "\n   Type              EEPROM Strings                          Offset   length\n");
    print(pc, "%s\n", std::string(77, '-').c_str());

    std::array<InfoRow, kRows.size()> rows = kRows;
    rows[kModelRow].offset = layout.offset;
    rows[kModelRow].length = layout.length;
    std::array<std::vector<uint8_t>, kRows.size()> values;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < rows[i].length; ++j) {
            values[i].push_back(eeprom_read_byte(pc, static_cast<uint16_t>(rows[i].offset + j)));
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) print_row(pc, rows[i], values[i]);

    print(pc, "                            00:CORVANE logo, 01: OSTREL logo\n\n");
    print(pc, " Press Any key to return to Main Menu");
    read_key(pc);
    show_cursor(pc);
}

}  // namespace tesskar
