/*
 * Runs a small line editor: draw shows the initial value, on_key handles one key at a time, and
 * accept converts the text back after Enter. The text is seen as a left part before the cursor and
 * a right part from it on. Editing keys change only the lengths of these parts and set flags;
 * rebuild then cuts the new text out of the old one and redraws it. The caller's buffer is written
 * in accept alone, which is why ESC leaves it unchanged.
 */
#include "kordu/input_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "kordu/hex_text.h"
#include "kordu/keyboard.h"
#include "kordu/speaker.h"

namespace kordu {

namespace {

constexpr const char* hexpattern = "0123456789ABCDEF";
// Must match the line feeds in draw's help text, six before the ESC line and one after it.
constexpr int kHelpRows = 7;  // line feeds between the field and the last help line

enum class Cursor : uint16_t {
    block = 0x0007,      // scan lines 0-7
    underline = 0x0607,  // scan lines 6-7
};

void set_cursor(pc::Pc& pc, Cursor shape) {
    pc::Regs r;
    // INT 10h function 01h takes the first scan line in CH and the last in CL, the two bytes of
    // the enum value.
    r.a.set_h(0x01);
    r.c.set_x(static_cast<uint16_t>(shape));
    pc.int86(0x10, r);
}

class Dialog {
  public:
    Dialog(pc::Pc& pc, int type, int buflength, std::span<uint8_t> buffer)
        : pc_(pc),
          type_(type),
          buflength_(buflength),
          length_(type == kHexField ? 2 * buflength : buflength),
          buffer_(buffer) {}

    bool run();

  private:
    void draw();
    void on_key(uint16_t key);
    void escape() { isCancel = true; }
    void enter();
    void insert();
    void backspace();
    void del();
    void left();
    void right();
    void type_char(uint8_t ch);
    bool accepts(uint8_t ch) const;
    void rebuild();
    void place_cursor() { pc_.gotoxy(x + curpos + 1, y); }
    void accept();

    struct KeyAction {
        uint16_t key;
        void (Dialog::*action)();
    };
    // Keys found here run their action; on_key hands the others to type_char.
    static constexpr std::array<KeyAction, 7> kKeys = {{
        {kKeyEsc, &Dialog::escape},
        {kKeyEnter, &Dialog::enter},
        {kKeyInsert, &Dialog::insert},
        {kKeyBackspace, &Dialog::backspace},
        {kKeyDelete, &Dialog::del},
        {kKeyLeft, &Dialog::left},
        {kKeyRight, &Dialog::right},
    }};

    pc::Pc& pc_;
    int type_;
    int buflength_;
    int length_;
    std::span<uint8_t> buffer_;

    std::string curstr;
    // length_ spaces, printed over the field before a redraw so that a shortened text leaves no
    // old characters behind.
    std::string nullstr;
    uint8_t userchar = 0;
    // Between keys leftlen equals curpos, and leftlen + rightlen equals inplen. Every action must
    // keep this, as rebuild cuts curstr by these lengths.
    int inplen = 0, curpos = 0, leftlen = 0, rightlen = 0;
    bool isReplacedMode = true;
    bool isOK = false, isCancel = false;
    // strModified asks on_key for a rebuild; isInserted tells rebuild to put userchar between the
    // two parts.
    bool strModified = false, isInserted = false;
    int x = 0, y = 0;
};

void Dialog::draw() {
    if (type_ == kHexField) {
        for (int j = 0; j < buflength_; ++j) {
            curstr += hexpattern[buffer_[j] >> 4];
            curstr += hexpattern[buffer_[j] & 0x0F];
        }
    } else {
        for (int j = 0; j < length_ && buffer_[j] != 0; ++j)
            curstr += static_cast<char>(buffer_[j]);
    }
    nullstr.assign(length_, ' ');
    inplen = static_cast<int>(curstr.size());
    rightlen = inplen;
    x = pc_.wherex();
    y = pc_.wherey();
    pc_.print("[");
    pc_.print(curstr);
    // The opening bracket stands at x, so character i is at x + 1 + i and the closing bracket
    // right after the field's full length.
    pc_.gotoxy(x + length_ + 1, y);
    pc_.print("]");
    pc_.print("\n\n\n\n\n\n   <ESC>......Exit\n");
    pc_.print(" <Enter>......Write");
    // The help lines may have scrolled the field up; edit it where it now stands.
    y = pc_.wherey() - kHelpRows;
    place_cursor();
    isReplacedMode = true;
    set_cursor(pc_, Cursor::block);
}

void Dialog::enter() {
    // Two digits make a byte, so an odd count beeps and the dialog stays open.
    if (type_ == kHexField && inplen % 2 != 0) return beep(pc_);
    isOK = true;
}

void Dialog::insert() {
    isReplacedMode = !isReplacedMode;
    set_cursor(pc_, isReplacedMode ? Cursor::block : Cursor::underline);
}

void Dialog::backspace() {
    if (leftlen == 0) return beep(pc_);
    // Shortening the left part drops the character before the cursor: "ABCD" with the cursor at 2
    // is rebuilt from "A" and "CD".
    --curpos;
    --leftlen;
    strModified = true;
}

void Dialog::del() {
    if (rightlen == 0) return beep(pc_);
    // The right part is taken from the end of the text, so a shorter one loses the character under
    // the cursor: "ABCD" at 2 becomes "AB" and "D".
    --rightlen;
    strModified = true;
}

void Dialog::left() {
    if (curpos == 0) return beep(pc_);
    --curpos;
    --leftlen;
    ++rightlen;
}

void Dialog::right() {
    if (curpos >= inplen) return beep(pc_);
    ++curpos;
    ++leftlen;
    --rightlen;
}

bool Dialog::accepts(uint8_t ch) const {
    if (type_ == kHexField) return hex_digit(static_cast<char>(ch)) >= 0;
    return ch >= 0x20 && ch <= 0x7E;
}

void Dialog::type_char(uint8_t ch) {
    if (!isReplacedMode && inplen >= length_) return beep(pc_);  // the field is full
    if (isReplacedMode && leftlen >= length_) return beep(pc_);  // past the field's end
    if (!accepts(ch)) return beep(pc_);
    userchar = ch;
    if (isReplacedMode && rightlen > 0) --rightlen;  // overwrites the character under the cursor
    // leftlen stays as it is until rebuild has cut the old text with it. Replacing with X at 1 in
    // "ABCD" leaves lengths 1 and 2, giving "A", X and "CD".
    ++curpos;
    strModified = true;
    isInserted = true;
}

void Dialog::rebuild() {
    std::string tmpleftstr = curstr.substr(0, leftlen);
    std::string tmprightstr = curstr.substr(curstr.size() - rightlen);
    if (isInserted) {
        ++leftlen;
        tmpleftstr += static_cast<char>(userchar);
    }
    curstr = tmpleftstr + tmprightstr;
    pc_.gotoxy(x + 1, y);
    pc_.print(nullstr);
    pc_.gotoxy(x + 1, y);
    pc_.print(curstr);
    inplen = static_cast<int>(curstr.size());
}

void Dialog::on_key(uint16_t key) {
    // Both flags are cleared for each key, or a cursor move after typing would insert userchar
    // again.
    strModified = false;
    isInserted = false;
    auto action = std::find_if(kKeys.begin(), kKeys.end(), [&](auto& k) { return k.key == key; });
    if (action != kKeys.end()) {
        (this->*action->action)();
    } else {
        // Keeps the character code alone. A cursor-block key without an action has 00h there,
        // which accepts refuses, so it beeps.
        type_char(static_cast<uint8_t>(key));
    }
    if (strModified) rebuild();
    place_cursor();
}

void Dialog::accept() {
    if (type_ == kHexField) {
        // enter let only an even inplen through, so no digit is left over.
        for (int j = 0; j < inplen / 2; ++j) {
            int high = hex_digit(curstr[2 * j]), low = hex_digit(curstr[2 * j + 1]);
            buffer_[j] = static_cast<uint8_t>(16 * high + low);
        }
        for (int j = inplen / 2; j < buflength_; ++j) buffer_[j] = 0;
    } else {
        for (int j = 0; j < inplen; ++j) buffer_[j] = static_cast<uint8_t>(curstr[j]);
        // With a full field inplen equals buflength, so this writes one byte past the field; the
        // buffer must have that extra byte.
        buffer_[inplen] = 0;
        for (int j = inplen; j < buflength_; ++j) buffer_[j] = 0;
    }
}

bool Dialog::run() {
    draw();
    while (!isOK && !isCancel) on_key(get_key(pc_));
    if (isOK) accept();
    pc_.gotoxy(x + length_ + 2, y);
    pc_.print("\n");
    return isOK;
}

}  // namespace

bool inputdiag(pc::Pc& pc, int type, int buflength, std::span<uint8_t> buffer) {
    int length = type == kHexField ? 2 * buflength : buflength;
    if (length > kMaxDialogLength || buflength < 0 || buffer.data() == nullptr) return false;
    // Computed after the negative check, since a negative length would turn into a huge size_t. A
    // 16-byte text field needs 17 bytes, a 16-byte hex field 16 for its 32 digits.
    size_t needed = static_cast<size_t>(type == kHexField ? buflength : buflength + 1);
    if (buffer.size() < needed) return false;
    return Dialog(pc, type, buflength, buffer).run();
}

}  // namespace kordu
