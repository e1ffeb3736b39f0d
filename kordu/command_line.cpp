/*
 * Finds the switch named by the first argument in a table, checks its operands, loads the area,
 * runs the action and stores the area if the table says so. Parsers fill an Operands that the
 * matching action then reads, so both must agree on which fields are used. Operand checks come
 * before loading, so a mistyped argument ends the run with nothing touched.
 */
#include "kordu/command_line.h"

#include <array>
#include <string_view>
#include <vector>

#include "kordu/bios_image.h"
#include "kordu/display.h"
#include "kordu/exit_codes.h"
#include "kordu/hex_text.h"
#include "kordu/list_file.h"
#include "kordu/menu.h"
#include "kordu/usage.h"
#include "pc/text.h"

namespace kordu {

namespace {

constexpr uint32_t kAreaEnd = ModelData::kAreaSize;

// A switch's arguments, checked before anything is loaded.
struct Operands {
    uint8_t reg = 0;
    // Once place has accepted them, reg + length is at most 100h, and for the writes length equals
    // bytes.size().
    uint32_t length = 0;
    std::vector<uint8_t> bytes;
    const char* file = nullptr;
};

// Returns false so that a parser can print its message and fail in one statement.
bool refuse(Session& s, const char* message) {
    s.pc.print(message);
    return false;
}

// Reg and a count from it must stay inside the area.
bool place(Session& s, const char* reg, uint32_t count, Operands& o) {
    auto offset = parse_hex(reg, kAreaEnd - 1);
    if (!offset) return refuse(s, " Reg must be a hexadecimal offset from 00 to FF !! \n");
    // Reg F0 with a count of 10h gives 240 + 16 = 256 and fits; a count of 11h is refused. A count
    // of 0 passes at every offset.
    if (*offset + count > kAreaEnd) {
        return refuse(s,
                      " Reg and length run past offset FF of the Model Data, nothing done !! \n");
    }
    o.reg = static_cast<uint8_t>(*offset);
    o.length = count;
    return true;
}

bool parse_read(Session& s, char** argv, Operands& o) {
    auto length = parse_hex(argv[3], kAreaEnd);
    if (!length) return refuse(s, " length must be a hexadecimal count from 0 to 100 !! \n");
    return place(s, argv[2], *length, o);
}

bool parse_string(Session& s, char** argv, Operands& o) {
    std::string_view text = argv[3];
    o.bytes.assign(text.begin(), text.end());
    return place(s, argv[2], static_cast<uint32_t>(o.bytes.size()), o);
}

bool parse_hex_codes(Session& s, char** argv, Operands& o) {
    std::string_view codes = argv[3];
    // All digits are checked first, an odd last one included, so the pairing below never meets the
    // -1 of hex_digit.
    for (char c : codes) {
        if (hex_digit(c) < 0)
            return refuse(s, " HexCodes must be hexadecimal digits, nothing done !! \n");
    }
    // An odd last digit has no partner and is left out.
    for (size_t i = 0; i + 1 < codes.size(); i += 2) {
        // "4A" becomes 16 * 4 + 10 = 74, that is 4Ah.
        o.bytes.push_back(static_cast<uint8_t>(16 * hex_digit(codes[i]) + hex_digit(codes[i + 1])));
    }
    return place(s, argv[2], static_cast<uint32_t>(o.bytes.size()), o);
}

bool parse_file(Session&, char** argv, Operands& o) {
    o.file = argv[2];
    return true;
}

void write_bytes(Session& s, const Operands& o) {
    s.rom.put(o.reg, o.bytes);
}

void read_string(Session& s, const Operands& o) {
    // Prints the raw bytes; unlike read_str_data it puts no '.' in place of unprintable ones.
    for (uint32_t k = 0; k < o.length; ++k) {
        char c = static_cast<char>(s.rom.at(o.reg + k));
        s.pc.print(std::string_view(&c, 1));
    }
}

void read_hex(Session& s, const Operands& o) {
    read_hex_data(s, o.reg, o.length);
}
void dump(Session& s, const Operands&) {
    dump_model_data(s);
}
void read_list(Session& s, const Operands& o) {
    From_Txt_File_To_Buffer(s, o.file);
}
void write_list(Session& s, const Operands& o) {
    From_Buffer_To_File(s, o.file);
}
void patch_image(Session& s, const Operands& o) {
    From_Buffer_To_BIOS(s, o.file);
}

void fill(Session& s, uint8_t value) {
    // The counter is wider than a byte because a uint8_t would wrap from FFh to 0 and never reach
    // 100h.
    for (uint32_t k = 0; k < kAreaEnd; ++k) s.rom.put(static_cast<uint8_t>(k), value);
}
void fill_ff(Session& s, const Operands&) {
    fill(s, 0xFF);
}
void fill_zero(Session& s, const Operands&) {
    fill(s, 0x00);
}

// argc is never negative, so this value cannot be mistaken for a real count.
constexpr int kAnyCount = -1;

struct Switch {
    std::string_view name;  // compared without regard to case
    int count;              // arguments including the program name
    bool (*parse)(Session&, char** argv, Operands&);
    void (*action)(Session&, const Operands&);  // nullptr: the usage screen
    bool stores;
};

// stores is true where the action changes the area. /Rf and /Uwph write to a file from the area,
// so they leave it false.
constexpr std::array<Switch, 11> kSwitches = {{
    {"/?", kAnyCount, nullptr, nullptr, false},
    {"/Ws", 4, parse_string, write_bytes, true},
    {"/Rs", 4, parse_read, read_string, false},
    {"/Rh", 4, parse_read, read_hex, false},
    {"/Wh", 4, parse_hex_codes, write_bytes, true},
    {"/D", 2, nullptr, dump, false},
    {"/Wf", 3, parse_file, read_list, true},
    {"/Rf", 3, parse_file, write_list, false},
    {"/FF", 2, nullptr, fill_ff, true},
    {"/ZZ", 2, nullptr, fill_zero, true},
    {"/Uwph", 3, parse_file, patch_image, false},
}};

const Switch* find_switch(int argc, char** argv) {
    if (argc < 2) return nullptr;
    for (const Switch& sw : kSwitches) {
        if (pc::equal_ignoring_case(sw.name, argv[1])) return &sw;
    }
    return nullptr;
}

[[noreturn]] void usage_then_menu(Session& s) {
    Helpmsg(s);
    run_menu(s);
}

}  // namespace

int run_command_line(Session& s, int argc, char** argv) {
    const Switch* sw = find_switch(argc, argv);
    if (!sw) {
        s.rom.initial_action();
        run_menu(s);
    }
    // A null action must be caught here, since the call below does not test for it.
    if (!sw->action || (sw->count != kAnyCount && argc != sw->count)) usage_then_menu(s);
    Operands operands;
    // Returns before initial_action, so release is not needed on this path.
    if (sw->parse && !sw->parse(s, argv, operands)) return kExitFailure;
    s.rom.initial_action();
    sw->action(s, operands);
    // The actions change the loaded area; write_rom_data has to follow them and come before
    // release.
    if (sw->stores) s.rom.write_rom_data();
    s.rom.release();
    return kExitOk;
}

}  // namespace kordu
