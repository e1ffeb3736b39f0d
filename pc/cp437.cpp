/*
 * Translates code page 437 bytes through fixed tables into Unicode, UTF-8 or similar-looking
 * ASCII. glyph picks the character, and encode turns all 256 of them into UTF-8 at compile time,
 * so single-byte lookups only index a table. The stream functions copy runs of plain text
 * unchanged and look up just the bytes that interrupt them.
 */
#include "pc/cp437.h"

#include <array>

namespace pc::cp437 {

namespace {

// Glyphs of 00h-1Fh; 20h-7Eh are ASCII; 7Fh is the house.
constexpr char32_t kLow[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Indexed by byte minus 80h, so order matters: 9Ch is entry 28, the pound sign. kHighAscii has to
// keep the same order, and there entry 28 is L.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// ASCII stand-ins, same order as the glyph tables.
constexpr std::string_view kLowAscii = " @@*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsmtFTOd8fen"
    "=+><||/=o..Vn2# ";
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128);

constexpr char32_t glyph(uint8_t b) {
    if (b < 0x20) return kLow[b];
    if (b == 0x7F) return U'⌂';
    if (b < 0x80) return b;
    return kHigh[b - 0x80];
}

struct Utf8Glyph {
    std::array<char, 3> bytes;
    uint8_t size;
};

// Three bytes are enough because no glyph in the tables lies above U+FFFF. U+00E9 becomes C3h A9h,
// and U+2591 becomes E2h 96h 91h.
constexpr Utf8Glyph encode(char32_t c) {
    if (c < 0x80) return {{static_cast<char>(c)}, 1};
    if (c < 0x800)
        return {{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}, 2};
    return {{static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))},
            3};
}

// Every glyph encoded when the program is built, so callers can take views of them.
constexpr std::array<Utf8Glyph, 256> kUtf8 = [] {
    std::array<Utf8Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = encode(glyph(static_cast<uint8_t>(b)));
    return t;
}();

// What a text stream takes as it is: printable ASCII and the characters the teletype acts on
// but the bell.
constexpr bool passes(uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D;
}

}  // namespace

char32_t to_unicode(uint8_t b) {
    return glyph(b);
}

std::string_view to_utf8(uint8_t b) {
    // The view points into the static table, so it stays valid for the whole run; it has no NUL
    // behind it.
    return std::string_view(kUtf8[b].bytes.data(), kUtf8[b].size);
}

// Meant for screen cells: control bytes become glyphs too, so 0Ah doesn't end a line here as it
// does in stream_text.
std::string to_utf8(std::string_view bytes) {
    std::string out;
    // char may be signed; without the cast B0h could arrive as a negative number.
    for (char c : bytes) out += to_utf8(static_cast<uint8_t>(c));
    return out;
}

char to_ascii(uint8_t b) {
    if (b < 0x20) return kLowAscii[b];
    if (b == 0x7F) return '^';
    if (b < 0x80) return static_cast<char>(b);
    return kHighAscii[b - 0x80];
}

size_t stream_run(std::string_view console) {
    size_t run = 0;
    while (run < console.size() && passes(static_cast<uint8_t>(console[run]))) ++run;
    return run;
}

// Text passes in runs; only the bytes between them are looked up.
void append_stream_text(std::string& shown, std::string_view console, bool utf8) {
    while (!console.empty()) {
        const size_t run = stream_run(console);
        shown.append(console.substr(0, run));
        // Must precede the lookup below, which would otherwise read one past the end when the text
        // closes with a plain run.
        if (run == console.size()) return;
        const auto byte = static_cast<uint8_t>(console[run]);
        // The bell adds nothing but is still consumed below: A, 07h, 01h, B comes out as A, a
        // smiley and B in UTF-8.
        if (byte != 0x07) {
            if (utf8)
                shown += to_utf8(byte);
            else
                shown += to_ascii(byte);
        }
        console.remove_prefix(run + 1);
    }
}

std::string stream_text(std::string_view console, bool utf8) {
    std::string shown;
    // Only a starting size, since a glyph can take up to three bytes in UTF-8.
    shown.reserve(console.size());
    append_stream_text(shown, console, utf8);
    return shown;
}

}  // namespace pc::cp437
