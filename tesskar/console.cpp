#include "tesskar/console.h"

#include <array>
#include <cstdarg>

#include "pc/hex_text.h"

namespace tesskar {
namespace {

constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kKeyboard = 0x16;
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kPage = 0;

pc::Regs video(pc::Pc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.a.set_x(ax);
    r.b.set_x(bx);
    r.c.set_x(cx);
    r.d.set_x(dx);
    pc.int86(kVideo, r);
    return r;
}

// Scan codes of the letter keys A to F on a US keyboard.
constexpr std::array<uint8_t, 6> kHexLetterScans = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21};

}  // namespace

bool is_main_row_digit(uint16_t key) {
    const uint8_t scan = key >> 8, ch = key & 0xFF;
    if (ch == '0') return scan == 0x0B;
    return ch >= '1' && ch <= '9' && scan == ch - '1' + 2;
}

bool is_hex_letter(uint16_t key) {
    const uint8_t scan = key >> 8, ch = key & 0xFF;
    const int index = (ch >= 'a' && ch <= 'f')   ? ch - 'a'
                      : (ch >= 'A' && ch <= 'F') ? ch - 'A'
                                                 : -1;
    return index >= 0 && kHexLetterScans[index] == scan;
}

void prepare_screen(pc::Pc& pc) {
    video(pc, 0x0003);
    video(pc, 0x1003, 0x0000);  // BL=00h: attribute bit 7 is background intensity, not blink
}

void set_cursor(pc::Pc& pc, uint8_t row, uint8_t column) {
    video(pc, 0x0200, kPage << 8, 0, static_cast<uint16_t>(row << 8 | column));
}

uint8_t cursor_row(pc::Pc& pc) {
    return video(pc, 0x0300, kPage << 8).d.h();
}

uint8_t cursor_column(pc::Pc& pc) {
    return video(pc, 0x0300, kPage << 8).d.l();
}

void hide_cursor(pc::Pc& pc) {
    video(pc, 0x0100, 0, 0x2000);
}

void show_cursor(pc::Pc& pc) {
    video(pc, 0x0100, 0, 0x0D0E);
}

uint8_t read_cell(pc::Pc& pc) {
    return video(pc, 0x0800, kPage << 8).a.l();
}

uint16_t read_key(pc::Pc& pc) {
    pc::Regs r;
    r.a.set_h(0x10);
    pc.int86(kKeyboard, r);
    return r.a.x();
}

void put_char(pc::Pc& pc, uint8_t c) {
    pc::Regs r;
    r.a.set_h(0x02);
    r.d.set_l(c);
    pc.int86(kDos, r);
}

void print(pc::Pc& pc, const char* format, ...) {
    va_list args;
    va_start(args, format);
    pc.vprintf(format, args);
    va_end(args);
}

void print_raw(pc::Pc& pc, std::string_view bytes) {
    pc.print(bytes);
}

void print_raw(pc::Pc& pc, std::span<const uint8_t> bytes) {
    pc.print(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void print_hex(pc::Pc& pc, std::span<const uint8_t> bytes) {
    pc.print(pc::hex_text(bytes));
}

}  // namespace tesskar
