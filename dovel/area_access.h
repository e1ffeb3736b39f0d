// The only way to the store: the firmware's one-byte read (5F01h) and whole-area write
// (5F04h), the 256-byte area image the program works on, the ROM platform signature, the
// timer pause and the keyboard drain around the start-up reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/pc.h"

namespace dovel {

inline constexpr size_t kAreaSize = 256;
inline constexpr size_t kWorkBufferSize = 2048;

// The area image and the firmware's work buffer, both in conventional memory so that their
// seg:off addresses are real.
struct AreaStore {
    pc::Pc& pc;
    pc::FarPtr image;
    pc::FarPtr work;

    std::span<uint8_t> bytes() { return pc.memory().view(image, kAreaSize); }
};

// The firmware's answer: carry and AH.
struct BiosStatus {
    bool failed = false;
    uint8_t code = 0;
};

// Where a start-up read failed, if one did.
struct LoadFailure {
    uint8_t offset;
    BiosStatus status;
};

// Allocates the image and a zeroed work buffer; nullopt when memory is short.
std::optional<AreaStore> open_area_store(pc::Pc& pc);

uint8_t bios_read_byte(AreaStore& store, uint8_t offset, BiosStatus& status);
[[nodiscard]] BiosStatus bios_write_area(AreaStore& store);

// The first three characters of signature against the ROM bytes at FFFC0h-FFFC2h.
bool rom_signature_matches(pc::Pc& pc, std::string_view signature);

void timer_pause(pc::Pc& pc, uint16_t ticks);
void drain_keyboard(pc::Pc& pc);

// Fills the image from the store, draining the keyboard around every read. Stops at the
// first read the firmware refuses: an image with a hole must never be stored back.
[[nodiscard]] std::optional<LoadFailure> load_area_image(AreaStore& store);
[[nodiscard]] BiosStatus store_area_image(AreaStore& store);

}  // namespace dovel
