// The state of one run: the edition, the model flags, the area image and the edit buffer.
#pragma once

#include <array>
#include <cstddef>

#include "dovel/area_access.h"
#include "dovel/edition.h"
#include "pc/pc.h"

namespace dovel {

inline constexpr size_t kEditBufferSize = 256;

// The exit status after a wrong parameter, a bad hex value, a refused read or store, or an
// ESCD.DAT that was not saved or loaded; every other end of the program is 0.
inline constexpr int kFailureStatus = 1;

struct Session {
    pc::Pc& pc;
    const Edition& edition;
    AreaStore store;
    unsigned flags = 0;
    // True while a switch drives a page: the page skips its screen and takes the edit buffer.
    bool command_line_mode = false;
    // An ESCD.DAT not saved or loaded on the command line: the switches go on, the run ends
    // with kFailureStatus.
    bool file_failed = false;
    std::array<char, kEditBufferSize> edit{};
    // The area as the store holds it: what start-up read and every store since wrote. A
    // refused store puts the image back to it, so that the pages never show a value the store
    // lacks and a later store never writes one unasked.
    std::array<uint8_t, kAreaSize> stored{};

    std::span<uint8_t> image() { return store.bytes(); }
    bool has(unsigned flag) const { return (flags & flag) == flag; }
};

// Takes the freshly loaded image as the store's content.
void image_loaded(Session& s);

// Writes the whole image to the store. A refused write is reported, not passed over: on the
// command line it ends the program, in the menu the user acknowledges it and the image is
// back to the store's content. True when stored.
bool store_image(Session& s);

}  // namespace dovel
