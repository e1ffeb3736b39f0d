#include "tesskar/field_pages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tesskar/console.h"
#include "tesskar/ec_eeprom.h"
#include "tesskar/model_layout.h"
#include "tesskar/settings.h"

namespace tesskar {
namespace {

constexpr uint8_t kChangeMark = 0xAA;
constexpr uint8_t kBlank = 0x20;
constexpr std::string_view kWritten = "Write successfully........";
constexpr std::string_view kUnchanged = "Nothing changed, Keep original value.";
// Said instead of kWritten when a byte did not read back as written (same width).
constexpr std::string_view kFailed = "Write failed..............";

// Rows name only what differs from a plain text field of the platform change flag; the
// string length shown is the length in bytes unless the row says otherwise.
constexpr std::array<FieldPage, 14> kPages = {{
    {.key = '2',
     .line_feeds = 5,
     .label = "          ASSSET Tag         : [",
     .offset = 0xB0,
     .bytes = 20},
    {.key = '3',
     .line_feeds = 5,
     .label = "          Serial number      : [",
     .offset = 0x00,
     .bytes = 10},
    {.key = '4',
     .line_feeds = 5,
     .label = "          Notebook Model     : [",
     .flag = ChangeFlag::model},
    {.key = '5',
     .line_feeds = 5,
     .label = "          Warranty information:[",
     .offset = 0x40,
     .bytes = 20},
    {.key = '6',
     .line_feeds = 5,
     .label = "          GUID number        : [",
     .offset = 0x98,
     .bytes = 8,
     .kind = Kind::hex},
    {.key = '7',
     .line_feeds = 5,
     .label = "          UUID number        : [",
     .offset = 0xA0,
     .bytes = 16,
     .kind = Kind::hex},
    {.key = '8',
     .line_feeds = 5,
     .label = "          OEM Branding ID    : [",
     .offset = 0x68,
     .bytes = 1,
     .kind = Kind::hex_byte,
     .length_text = "01 bytes"},
    {.key = 'K',
     .line_feeds = 3,
     .label = "          Keyboard Matrix    : [",
     .offset = 0xF0,
     .bytes = 1,
     .kind = Kind::keyboard,
     .closing = "]\n\n",
     .lowest = '1',
     .highest = '4',
     .selections = Selections::keyboard,
     .flag = ChangeFlag::none,
     .message_row = 18},
    {.key = 'Q',
     .line_feeds = 3,
     .label = "          Playdeck Install  : [",
     .offset = 0xE7,
     .bytes = 1,
     .kind = Kind::digit,
     .closing = "]\n\n",
     .lowest = '0',
     .highest = '7',
     .selections = Selections::media,
     .flag = ChangeFlag::fixed_fc,
     .message_row = 18},
    {.key = 'P',
     .line_feeds = 3,
     .label = "          Set project Rev    : [",
     .offset = 0x29,
     .bytes = 1,
     .kind = Kind::digit,
     .closing = "]\n\n",
     .lowest = '1',
     .highest = '2',
     .selections = Selections::project_rev,
     .message_row = 15},
    {.key = 'F',
     .line_feeds = 5,
     .label = "          FDD Status         : [",
     .offset = 0xF3,
     .bytes = 1,
     .kind = Kind::hex_byte,
     .length_text = "01 bytes"},
    {.key = 'O',
     .line_feeds = 3,
     .label = "          Set OS Sku  : [",
     .offset = 0x2A,
     .bytes = 1,
     .kind = Kind::digit,
     .closing = "]\n\n",
     .lowest = '0',
     .highest = '1',
     .selections = Selections::os_sku,
     .message_row = 15,
     .message_column = -15},
    {.key = 'W',
     .line_feeds = 1,
     .label = "        Wall paper flag select [",
     .offset = 0x20,
     .bytes = 1,
     .kind = Kind::wallpaper,
     .closing = "]\n\n",
     .lowest = '0',
     .highest = '9',
     .selections = Selections::wallpaper,
     .message_row = 20},
    {.key = 'Y',
     .line_feeds = 2,
     .label = "        Channel ID SET         [",
     .offset = 0xF8,
     .bytes = 1,
     .kind = Kind::channel,
     .closing = "]\n\n",
     .lowest = '0',
     .highest = '4',
     .selections = Selections::channel,
     .message_row = 20},
}};

struct KeyboardCode {
    uint8_t digit;
    uint8_t letter;
    const char* selection;
};

constexpr std::array<KeyboardCode, 4> kKeyboardCodes = {{
    {1, 'S', "                  [1](US) Keyboard\n"},
    {2, 'J', "                  [2](JP) Keyboard\n"},
    {3, 'K', "                  [3](UK) Keyboard\n"},
    {4, 'E', "                  [4](EX) Keyboard\n"},
}};

std::vector<std::string> selection_lines(Selections which) {
    const std::string head = "             Selections:\n", indent(18, ' ');
    switch (which) {
        case Selections::none: return {};
        case Selections::keyboard: {
            std::vector<std::string> lines = {head};
            for (const auto& code : kKeyboardCodes) lines.emplace_back(code.selection);
            return lines;
        }
        case Selections::media:
            return {head,
                    indent + "[0]Install (DVDK)\n",
                    indent + "[1]Install (PD1.X, DVDK)\n",
                    indent + "[2]Reserve\n",
                    indent + "[3]Install (PDD2. x PD4W)\n",
                    indent + "[4]Reserve\n",
                    indent + "[5]Reserve\n",
                    indent + "[6]Reserve\n",
                    indent + "[7]Reserve\n"};
        case Selections::project_rev:
            return {head, indent + "[1] " + std::string(settings::kProjectRevFamilies[0]) + "\n",
                    indent + "[2] " + std::string(settings::kProjectRevFamilies[1]) + "\n\n"};
        case Selections::os_sku:
            return {"          Selections:\n",
                    indent + "[0] Machine is shipped with non-Window Vista OS\n",
                    indent + "[1] Machine is shipped with MS Vista Windows\n\n"};
        case Selections::wallpaper: {
            std::vector<std::string> lines = {head, indent + "[0] NA\n"};
            for (size_t i = 0; i < settings::kWallpaperDesigns.size(); ++i) {
                // Built by appends: gcc 12 warns of a false overlap in "[" + std::string.
                std::string tag = "[";
                tag += std::to_string(i + 1);
                tag += ']';
                lines.push_back(indent + (tag.size() < 4 ? tag + " " : tag) +
                                std::string(settings::kWallpaperDesigns[i]) + "\n");
            }
            lines.push_back(indent + "[11-15] TBD\n");
            return lines;
        }
        case Selections::channel:
            return {head,
                    indent + "[0] Generic image(current BTO/CTO image)\n",
                    indent + "[1] Reserve for Ostrel CTO\n",
                    indent + "[2] Unit is Quorvel Customer Model\n",
                    indent + "[3] Unit is Dansett Customer Model\n",
                    indent + "[4] Youth special edition\n",
                    "\n"};
    }
    return {};
}

// The value of a cell as a digit; any other character keeps its own code.
int digit_value(uint8_t c, bool blank_is_zero) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c == kBlank && blank_is_zero) return 0;
    return c;
}

uint8_t low_byte(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}

uint8_t column(int c) {
    return static_cast<uint8_t>(std::clamp(c, 0, 255));
}

// The characters of cells s .. s+cells-1 of row r. The cursor goes back to where it stood,
// so text printed after a read-back follows the text printed before it.
std::vector<uint8_t> read_cells(pc::Pc& pc, uint8_t r, uint8_t s, int cells) {
    const uint8_t row = cursor_row(pc), col = cursor_column(pc);
    std::vector<uint8_t> picture;
    for (int i = 0; i < cells; ++i) {
        set_cursor(pc, r, column(s + i));
        picture.push_back(read_cell(pc));
    }
    set_cursor(pc, row, col);
    return picture;
}

bool accepts(const FieldPage& page, uint16_t k) {
    const uint8_t ch = k & 0xFF;
    switch (page.kind) {
        case Kind::text: return true;
        case Kind::hex: return is_main_row_digit(k) || is_hex_letter(k) || k == key::kSpace;
        case Kind::hex_byte: return is_main_row_digit(k) || is_hex_letter(k);
        default: return is_main_row_digit(k) && ch >= page.lowest && ch <= page.highest;
    }
}

// The editing loop over cells s .. s+cells-1 of row r; false when the user left with ESC.
template <typename Accepts>
bool edit_cells(pc::Pc& pc, uint8_t r, uint8_t s, int cells, Accepts accept) {
    const int last = s + cells - 1;
    int p = s;
    for (;;) {
        set_cursor(pc, r, column(p));
        const uint16_t k = read_key(pc);
        switch (k) {
            case key::kEsc: return false;
            case key::kEnter: return true;
            case key::kBackspace:
                if (p > s) --p;
                set_cursor(pc, r, column(p));
                put_char(pc, kBlank);
                break;
            case key::kLeft:
                if (p > s) --p;
                break;
            case key::kRight:
                if (p < last) ++p;
                break;
            case key::kUp:
            case key::kDown:
            case key::kDelete: break;
            default:
                if (accept(k)) {
                    put_char(pc, k & 0xFF);
                    if (p < last) ++p;
                }
        }
    }
}

// The writes of one save, remembering whether any byte failed to read back as written, so
// the page never calls a failed save successful.
struct Writes {
    pc::Pc& pc;
    bool failed = false;
    void put(uint16_t offset, uint8_t value) {
        failed |= eeprom_write_byte(pc, offset, value) != 0;
    }
};

// Writes the bytes that differ, in ascending offsets; returns how many.
int write_changed(Writes& w, uint8_t offset, const std::vector<uint8_t>& before,
                  const std::vector<uint8_t>& after) {
    int written = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        w.put(static_cast<uint16_t>(offset + i), after[i]);
        ++written;
    }
    return written;
}

std::vector<uint8_t> hex_bytes(const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> bytes;
    for (size_t j = 0; j + 1 < cells.size(); j += 2) {
        bytes.push_back(
            low_byte(16 * digit_value(cells[j], false) + digit_value(cells[j + 1], false)));
    }
    return bytes;
}

std::optional<uint8_t> keyboard_letter(int digit) {
    for (const auto& code : kKeyboardCodes) {
        if (code.digit == digit) return code.letter;
    }
    return std::nullopt;
}

// Writes what the after picture changed; true when the page reports success.
bool save_field(Writes& w, const FieldPage& page, uint8_t offset,
                const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    // Several hex bytes are compared as bytes: a over A changes a cell, not the byte.
    if (page.kind == Kind::hex)
        return write_changed(w, offset, hex_bytes(before), hex_bytes(after)) > 0;
    if (after == before) return false;
    switch (page.kind) {
        case Kind::text: write_changed(w, offset, before, after); break;
        case Kind::hex_byte:
            w.put(offset,
                  low_byte(16 * digit_value(after[0], false) + digit_value(after[1], false)));
            break;
        case Kind::keyboard:
            if (auto letter = keyboard_letter(digit_value(after[0], false))) {
                w.put(offset, *letter);
            }
            break;
        case Kind::digit: w.put(offset, low_byte(digit_value(after[0], false))); break;
        case Kind::channel: w.put(offset, low_byte(digit_value(after[0], true) & 0x0F)); break;
        case Kind::wallpaper:
            w.put(offset, low_byte(10 * digit_value(after[0], true) + digit_value(after[1], true)));
            break;
        case Kind::hex: break;
    }
    return true;
}

void print_value(pc::Pc& pc, Kind kind, const std::vector<uint8_t>& bytes) {
    switch (kind) {
        case Kind::text: print_raw(pc, bytes); break;
        case Kind::hex:
        case Kind::hex_byte: print_hex(pc, bytes); break;
        case Kind::keyboard:
            for (const auto& code : kKeyboardCodes) {
                if (code.letter == bytes[0]) print(pc, "%X", code.digit);
            }
            break;
        case Kind::digit: print(pc, "%X", bytes[0]); break;
        case Kind::channel: print(pc, "%d", bytes[0]); break;
        case Kind::wallpaper: print(pc, "%02d", bytes[0]); break;
    }
}

// Moves to the message place, marks the change and says how it went; then waits for a key.
void report(Writes& w, int row, int col, bool written, std::optional<uint8_t> flag) {
    pc::Pc& pc = w.pc;
    set_cursor(pc, column(row), column(col));
    if (written) {
        if (flag) w.put(*flag, kChangeMark);
        print_raw(pc, w.failed ? kFailed : kWritten);
    } else {
        print_raw(pc, kUnchanged);
    }
    read_key(pc);
}

std::vector<uint8_t> read_field(pc::Pc& pc, uint8_t offset, int bytes) {
    std::vector<uint8_t> values;
    for (int i = 0; i < bytes; ++i) {
        values.push_back(eeprom_read_byte(pc, static_cast<uint16_t>(offset + i)));
    }
    return values;
}

void run_page(pc::Pc& pc, FieldPage page) {
    std::optional<uint8_t> flag;
    switch (page.flag) {
        case ChangeFlag::none: break;
        case ChangeFlag::platform: flag = change_flag_offset(pc); break;
        case ChangeFlag::fixed_fc: flag = 0xFC; break;
        case ChangeFlag::model: {
            const ModelLayout layout = detect_model_layout(pc);
            page.offset = layout.offset;
            page.bytes = layout.length;
            flag = layout.change_flag;
            break;
        }
    }
    prepare_screen(pc);
    hide_cursor(pc);
    const std::vector<uint8_t> bytes = read_field(pc, page.offset, page.bytes);

    print_raw(pc, std::string(page.line_feeds, '\n'));
    print_raw(pc, page.label);
    const uint8_t r = cursor_row(pc), s = cursor_column(pc);
    const int cells = field_cells(page.kind, page.bytes);
    print_value(pc, page.kind, bytes);
    set_cursor(pc, r, column(s + cells));
    print_raw(pc, page.closing);
    for (const auto& line : selection_lines(page.selections)) print_raw(pc, line);
    const std::string length = page.length_text.empty() ? std::to_string(page.bytes) + " bytes"
                                                        : std::string(page.length_text);
    print(pc, "          OFFSET             : %02Xh\n", page.offset);
    print(pc, "          STRING LENGTH      : %s\n\n\n", length.c_str());
    print(pc, "          Save To EEPROM     : <Enter>\n");
    print(pc, "          Return to Main Menu: <ESC>\n");
    show_cursor(pc);

    const auto before = read_cells(pc, r, s, cells);
    if (!edit_cells(pc, r, s, cells, [&](uint16_t k) { return accepts(page, k); })) return;
    const auto after = read_cells(pc, r, s, cells);
    Writes w{pc};
    const bool written = save_field(w, page, page.offset, before, after);
    report(w, r + page.message_row, s + page.message_column, written, flag);
}

constexpr uint8_t kLocModelOffset = 0xC5;
constexpr int kLocModelLength = 34;
constexpr uint8_t kLocCodeOffset = 0x21;
constexpr int kLocCodeLength = 3;
constexpr int kLocMessageRow = 10, kLocMessageColumn = -22;

// The code already in the model text: "#" and three non-blank cells, all within the field.
std::optional<size_t> find_localization(const std::vector<uint8_t>& cells) {
    for (size_t i = 0; i + kLocCodeLength < cells.size(); ++i) {
        if (cells[i] != '#') continue;
        if (std::none_of(cells.begin() + i + 1, cells.begin() + i + 1 + kLocCodeLength,
                         [](uint8_t c) { return c == kBlank; })) {
            return i;
        }
    }
    return std::nullopt;
}

void run_localization_page(pc::Pc& pc) {
    const uint8_t flag = change_flag_offset(pc);
    prepare_screen(pc);
    hide_cursor(pc);
    const std::vector<uint8_t> model = read_field(pc, kLocModelOffset, kLocModelLength);
    print(pc, "\n\n\n\n\n          Notebook Model     : [");
    const uint8_t mr = cursor_row(pc), ms = cursor_column(pc);
    print_raw(pc, model);
    set_cursor(pc, mr, column(ms + kLocModelLength));
    print(pc, "]\n");
    show_cursor(pc);

    const auto cells = read_cells(pc, mr, ms, kLocModelLength);
    if (const auto at = find_localization(cells)) {
        print(pc, "\n          Node Locallization Code:LOC#");
        print_raw(pc, std::span(cells).subspan(*at + 1, kLocCodeLength));
        print(pc, "\n\n          Press any key to return.....");
        read_key(pc);
        return;
    }
    print(pc, "\n          Node Locallization Code:LOC[   ]");
    const uint8_t r = cursor_row(pc), s = column(cursor_column(pc) - 4);
    if (!edit_cells(pc, r, s, kLocCodeLength, [](uint16_t) { return true; })) return;
    const auto code = read_cells(pc, r, s, kLocCodeLength);
    Writes w{pc};
    for (int i = 0; i < kLocCodeLength; ++i) {
        w.put(static_cast<uint16_t>(kLocCodeOffset + i), code[i]);
    }
    report(w, r + kLocMessageRow, s + kLocMessageColumn, true, flag);
}

}  // namespace

std::span<const FieldPage> field_pages() {
    return kPages;
}

int field_cells(Kind kind, int bytes) {
    switch (kind) {
        case Kind::hex:
        case Kind::hex_byte: return 2 * bytes;
        case Kind::wallpaper: return 2;
        default: return bytes;
    }
}

void open_field_page(pc::Pc& pc, char key) {
    if (key == 'L') return run_localization_page(pc);
    for (const auto& page : kPages) {
        if (page.key == key) return run_page(pc, page);
    }
}

}  // namespace tesskar
