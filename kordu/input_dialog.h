// The one-line editor every interactive value goes through: a bracketed field at the
// cursor, replace and insert modes, cursor keys and deletion, a beep for every key that
// cannot act, and on Enter the text converted back into the caller's buffer.
#pragma once

#include <cstdint>
#include <span>

#include "pc/pc.h"

namespace kordu {

enum DialogType : int {
    kHexField = 0,   // two digits per byte
    kTextField = 1,  // one character per byte
};

inline constexpr int kMaxDialogLength = 64;  // characters

// Edits buffer, whose first buflength bytes are the initial value. Returns true when the
// user accepted with Enter (buffer holds the result: a text field NUL-padded and followed by
// one more NUL, so it needs buflength + 1 bytes; a hex field its bytes, 00h-padded), false
// after ESC (buffer unchanged) or when the field cannot be edited (too long, no buffer, a
// buffer too small for the result), in which case nothing is drawn.
bool inputdiag(pc::Pc& pc, int type, int buflength, std::span<uint8_t> buffer);

}  // namespace kordu
