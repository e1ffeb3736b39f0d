// The text console tesskar draws on: 80x25 colour text, page 0, cells that can be read back,
// BIOS key codes, and output through the operating system's console.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/pc.h"

namespace tesskar {

// BIOS key codes (scan code high, character low) that tesskar acts on.
namespace key {
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kBackspace = 0x0E08;
inline constexpr uint16_t kSpace = 0x3920;
inline constexpr uint16_t kUp = 0x48E0;
inline constexpr uint16_t kDown = 0x50E0;
inline constexpr uint16_t kLeft = 0x4BE0;
inline constexpr uint16_t kRight = 0x4DE0;
inline constexpr uint16_t kDelete = 0x53E0;
}  // namespace key

// A digit key of the main keyboard row ('0'..'9' with scan codes 0Bh, 02h..0Ah).
bool is_main_row_digit(uint16_t key);
// One of the letter keys A-F in either case.
bool is_hex_letter(uint16_t key);

void prepare_screen(pc::Pc& pc);
void set_cursor(pc::Pc& pc, uint8_t row, uint8_t column);
uint8_t cursor_row(pc::Pc& pc);
uint8_t cursor_column(pc::Pc& pc);
void hide_cursor(pc::Pc& pc);
void show_cursor(pc::Pc& pc);
// The character in the cell under the cursor.
uint8_t read_cell(pc::Pc& pc);
uint16_t read_key(pc::Pc& pc);
void put_char(pc::Pc& pc, uint8_t c);

// Formatted print to standard output (flushed before it returns).
void print(pc::Pc& pc, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Bytes printed as they are, one character each, a 00h byte included.
void print_raw(pc::Pc& pc, std::string_view bytes);
void print_raw(pc::Pc& pc, std::span<const uint8_t> bytes);
// Bytes as two upper-case hexadecimal digits each.
void print_hex(pc::Pc& pc, std::span<const uint8_t> bytes);

}  // namespace tesskar
