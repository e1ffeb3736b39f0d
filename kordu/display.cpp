#include "kordu/display.h"

#include <string>

namespace kordu {

uint8_t HtoC(uint8_t ByteData) {
    return ByteData >= 0x20 && ByteData <= 0x7E ? ByteData : '.';
}

void read_str_data(Session& s, uint8_t rcmd, int length) {
    std::string text;
    for (int k = 0; k < length; ++k) text += static_cast<char>(HtoC(s.rom.at(rcmd + k)));
    s.pc.print(text);
}

void read_hex_data(Session& s, uint8_t rcmd, int length) {
    for (int k = 0; k < length; ++k) s.pc.printf("%02X", s.rom.at(rcmd + k));
}

uint16_t read_hex_data(Session& s, uint8_t rcmd) {
    s.pc.printf("%02X", s.rom.at(rcmd));
    return s.rom.at(rcmd);
}

uint16_t read_PDhex_data(Session& s, uint8_t rcmd) {
    return s.rom.at(rcmd);
}

void dump_model_data(Session& s) {
    s.pc.print("   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | Hexdecimal Code\n");
    s.pc.print("---+-------------------------------------------------+------------------\n");
    for (int r = 0; r < 16; ++r) {
        s.pc.printf("%X0 | ", r);
        for (int k = 0; k < 16; ++k) s.pc.printf("%02X ", s.rom.at(16 * r + k));
        s.pc.print("| ");
        read_str_data(s, 16 * r, 16);
        s.pc.print("\n");
    }
}

}  // namespace kordu
