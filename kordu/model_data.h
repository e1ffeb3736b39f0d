// The working buffer: a copy of the BIOS ROM's whole model data, read once through INT 15h
// 9610h, with the 256-byte model data area lying 256 bytes behind the signature "A!KA".
// Every change is made here and stored by handing the whole buffer back to the BIOS.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/pc.h"

namespace kordu {

struct BiosRequest;

// Clears the screen and prints the banner every kordu screen begins with.
void Show_confidential(pc::Pc& pc);

class ModelData {
  public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t extention_offset = 0x100;  // signature to area offset 00h
    static constexpr uint32_t kAreaSize = 0x100;
    static constexpr uint32_t kScanLimit = 0x7FFF;       // last buffer offset the scan tests
    static constexpr uint32_t kMaxBufferSize = 0x10000;  // one real-mode segment

    explicit ModelData(pc::Pc& pc) : pc_(pc) {}

    // The load sequence every operation on the area runs first; ends the program on failure.
    void initial_action();
    bool loaded() const { return !databuf_.is_null(); }
    // Gives the working buffer back at the end of a command-line operation.
    void release();

    // Area bytes in the working buffer; offset + bytes must stay within 00h-FFh.
    uint8_t at(uint8_t offset) const;
    void put(uint8_t offset, uint8_t value);
    void put(uint8_t offset, std::span<const uint8_t> bytes);
    std::array<uint8_t, kAreaSize> area() const;

    // Stores the whole working buffer; ends the program when the BIOS refuses.
    void write_rom_data();
    // Asks the BIOS to reset the TV format; ends the program when it refuses.
    void Reset_TV_Format();

    uint32_t bufsize() const { return bufsize_; }
    uint32_t signature_offset() const { return signature_offset_; }

  private:
    void call(const BiosRequest& request);
    void read_rom_size(uint16_t seg, uint16_t off);
    void read_rom_data(uint16_t seg, uint16_t off);
    void set_inverter_signature();
    void initial_configuration();
    uint32_t Search_Inverter_Signature() const;
    uint32_t linear(uint32_t buffer_offset) const;

    pc::Pc& pc_;
    pc::Regs xr_;        // one register set for every call: CX:DX carry over to the next
    pc::FarPtr buffer_;  // the request header sent with the size query
    uint16_t xseg_ = 0, xoff_ = 0;
    pc::FarPtr databuf_;
    uint32_t bufsize_ = 0;
    uint32_t signature_offset_ = 0;
};

}  // namespace kordu
