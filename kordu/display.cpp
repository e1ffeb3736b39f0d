/*
 * Formats bytes of the loaded area as hex digits or text and prints them. The append helpers build
 * a string that the read and dump routines then print in one call. They do no bounds check, so
 * callers must keep offset and length inside the area.
 */
#include "kordu/display.h"

#include <string>

#include "pc/hex_text.h"

namespace kordu {

namespace {

// Printed as one text rather than byte by byte: a read or dump prints up to 256 bytes, and
// each print costs more than the digits it carries.
void append_hex_bytes(std::string& out, Session& s, uint8_t rcmd, int length) {
    // rcmd + k is computed as int, so it does not wrap at FFh: a range running too far would ask
    // for offset 100h.
    for (int k = 0; k < length; ++k) pc::append_hex_byte(out, s.rom.at(rcmd + k));
}

void append_text(std::string& out, Session& s, uint8_t rcmd, int length) {
    for (int k = 0; k < length; ++k) out += static_cast<char>(HtoC(s.rom.at(rcmd + k)));
}

}  // namespace

uint8_t HtoC(uint8_t ByteData) {
    return ByteData >= 0x20 && ByteData <= 0x7E ? ByteData : '.';
}

void read_str_data(Session& s, uint8_t rcmd, int length) {
    std::string text;
    append_text(text, s, rcmd, length);
    s.pc.print(text);
}

void read_hex_data(Session& s, uint8_t rcmd, int length) {
    std::string text;
    append_hex_bytes(text, s, rcmd, length);
    s.pc.print(text);
}

uint16_t read_hex_data(Session& s, uint8_t rcmd) {
    // Two digits always, so 0Ah prints as 0A.
    s.pc.printf("%02X", s.rom.at(rcmd));
    return s.rom.at(rcmd);
}

uint16_t read_PDhex_data(Session& s, uint8_t rcmd) {
    return s.rom.at(rcmd);
}

void dump_model_data(Session& s) {
    s.pc.print("   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | Hexdecimal Code\n");
    s.pc.print("---+-------------------------------------------------+------------------\n");
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (int r = 0; r < 16; ++r) {
        const auto offset = static_cast<uint8_t>(16 * r);
        // The braces list the row's characters: for r = 10 they give "A0 | ", which lines up with
        // the header.
        std::string row{kDigits[r], '0', ' ', '|', ' '};
        append_hex_row(row, s, offset);
        row += "| ";
        append_text(row, s, offset, 16);
        row += '\n';
        s.pc.print(row);
    }
}

// The space after the last byte belongs to the format: the dump appends "| " straight after it.
void append_hex_row(std::string& out, const Session& s, uint8_t offset) {
    for (int k = 0; k < 16; ++k) {
        pc::append_hex_byte(out, s.rom.at(offset + k));
        out += ' ';
    }
}

}  // namespace kordu
