// Small display routines over the area, shared by the command line, the menus and the
// selectors. Offsets are area offsets; offset + length must stay within 00h-FFh.
#pragma once

#include <cstdint>
#include <string>

#include "kordu/session.h"

namespace kordu {

// The byte itself when printable (20h-7Eh), else '.'.
uint8_t HtoC(uint8_t ByteData);

void read_str_data(Session& s, uint8_t rcmd, int length);
void read_hex_data(Session& s, uint8_t rcmd, int length);
// Prints one byte as two hex digits and returns it.
uint16_t read_hex_data(Session& s, uint8_t rcmd);
uint16_t read_PDhex_data(Session& s, uint8_t rcmd);

void dump_model_data(Session& s);
// The 16 bytes from offset as hex digits, each followed by a space: a row of the dump and of a
// list file.
void append_hex_row(std::string& out, const Session& s, uint8_t offset);

}  // namespace kordu
