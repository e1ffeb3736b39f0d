#include "kordu/list_file.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>

#include "kordu/display.h"
#include "kordu/exit_codes.h"
#include "kordu/hex_text.h"
#include "pc/safe_file.h"

namespace kordu {

namespace {

constexpr const char* kHeaderLine = "  | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F |";
constexpr const char* kRuleLine = "--+-------------------------------------------------+--";
constexpr int kLineLimit = 79;  // a line read stops after this many characters
constexpr int kRowLabel = 4;    // characters before a row's first value

[[noreturn]] void cannot_open(Session& s) {
    s.pc.print(" Can not open the file !! \n");
    s.pc.exit(kExitFailure);
}

// The file's text as a text-mode read delivers it (CR LF as LF), read by position.
class ListReader {
  public:
    explicit ListReader(std::string text) : text_(std::move(text)) {}

    void skip_line() {
        for (int n = 0; n < kLineLimit && pos_ < text_.size();) {
            ++n;
            if (text_[pos_++] == '\n') break;
        }
    }
    void skip(int n) { pos_ = std::min(text_.size(), pos_ + n); }
    // One hex number and the white space behind it; false when there is no hex digit.
    bool hex(uint8_t& value) {
        skip_space();
        size_t start = pos_;
        unsigned v = 0;
        for (int d; pos_ < text_.size() && (d = hex_digit(text_[pos_])) >= 0; ++pos_) {
            v = v * 16 + static_cast<unsigned>(d);
        }
        value = static_cast<uint8_t>(v);
        skip_space();
        return pos_ > start;
    }

  private:
    void skip_space() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    std::string text_;
    size_t pos_ = 0;
};

// Far more than the 18 lines of a list, with room for the white space between values that the
// reader accepts.
constexpr size_t kListCap = 64 * 1024;

// The file as a DOS program reads it in text mode: each CR that ends a line (stands just before
// an LF) is dropped. Copied a run at a time between them, as the file may be kilobytes.
std::string text_mode(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    size_t from = 0;
    for (size_t cr; (cr = bytes.find("\r\n", from)) != std::string::npos; from = cr + 1)
        text.append(bytes, from, cr - from);
    text.append(bytes, from);
    return text;
}

std::string list_text(const Session& s) {
    std::string text = std::string(kHeaderLine) + "\r\n" + kRuleLine + "\r\n";
    char value[4];
    for (int r = 0; r < 16; ++r) {
        std::snprintf(value, sizeof value, "%X0|", r);
        text += std::string(value) + " ";
        append_hex_row(text, s, static_cast<uint8_t>(16 * r));
        text += "|\r\n";
    }
    return text;
}

}  // namespace

void From_Buffer_To_File(Session& s, const char* filename) {
    switch (pc::replace_file(filename, list_text(s))) {
        case pc::ReplaceStatus::ok: return;
        case pc::ReplaceStatus::cannot_open: cannot_open(s);
        case pc::ReplaceStatus::write_failed:
            s.pc.print(" Can not write the file !! \n");
            s.pc.exit(kExitFailure);
    }
}

void From_Txt_File_To_Buffer(Session& s, const char* filename) {
    const pc::InputFile file = pc::read_input_file(filename, kListCap);
    if (file.status != pc::InputFile::Status::ok) cannot_open(s);
    ListReader in(text_mode(file.bytes));
    in.skip_line();
    in.skip_line();
    std::array<uint8_t, ModelData::kAreaSize> area{};
    for (int r = 0; r < 16; ++r) {
        in.skip(kRowLabel);
        for (int k = 0; k < 16; ++k) {
            if (!in.hex(area[16 * r + k])) {
                s.pc.printf(" Row %X0 of the file is not hexadecimal, nothing written !! \n", r);
                s.pc.exit(kExitFailure);
            }
        }
        in.skip_line();
    }
    s.rom.put(0, area);
}

}  // namespace kordu
