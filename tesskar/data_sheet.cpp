#include "tesskar/data_sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "pc/hex_text.h"
#include "pc/safe_file.h"
#include "tesskar/console.h"
#include "tesskar/ec_eeprom.h"

namespace tesskar {
namespace {

using Image = std::array<uint8_t, 256>;

constexpr std::array<SheetModule, 27> kModules = {{
    {"Serial number", 0x00, 0x09, Content::text},
    {"WallPaperFlag", 0x20, 0x20, Content::hex},
    {"LOCALIZATION CODE", 0x21, 0x23, Content::text},
    {"OEM ProjectRev", 0x29, 0x29, Content::hex},
    {"Oem_ossku", 0x2A, 0x2A, Content::hex},
    {"Warranty_Info", 0x40, 0x53, Content::text},
    {"OEM_Branding_ID", 0x68, 0x68, Content::hex},
    {"GUID_Number", 0x98, 0x9F, Content::hex},
    {"UUID_Number", 0xA0, 0xAF, Content::hex},
    {"Asset_Tag", 0xB0, 0xC3, Content::text},
    {"Notebook_Model", 0xC5, 0xE6, Content::text},
    {"Oem_Playdeck", 0xE7, 0xE7, Content::hex},
    {"Scan_Code", 0xF0, 0xF0, Content::hex},
    {"Floppy_Drive_Status", 0xF3, 0xF3, Content::hex},
    {"Channel ID", 0xF8, 0xF8, Content::hex},
    {"Motorolla", 0x28, 0x28, Content::hex},
    {"NoUse", 0x10, 0x1F, Content::hex},
    {"NoUse", 0x25, 0x27, Content::hex},
    {"NoUse", 0x2B, 0x3F, Content::hex},
    {"NoUse", 0x54, 0x67, Content::hex},
    {"NoUse", 0x69, 0x97, Content::hex},
    {"NoUse", 0xE8, 0xEF, Content::hex},
    {"NoUse", 0xF1, 0xF2, Content::hex},
    {"NoUse", 0xF4, 0xF7, Content::hex},
    {"NoUse", 0xF9, 0xFB, Content::hex},
    {"NoUse", 0xFD, 0xFF, Content::hex},
    {"ROM_Part_Flag", 0xFC, 0xFC, Content::hex},
}};

constexpr uint8_t kRomPartFlag = 0xFC;
constexpr uint8_t kRomPartMark = 0xAA;
constexpr const char* kEol = "\r\n";

// The block writer knows a module only by its start offset.
SheetModule module_at(uint8_t start, uint8_t end) {
    for (const auto& m : kModules) {
        if (m.start == start) return {m.name, start, end, m.content};
    }
    return {"NoUse", start, end, Content::hex};
}

std::string block_text(const SheetModule& m, const Image& copy) {
    char offsets[64];
    std::snprintf(offsets, sizeof offsets, "StartAddress    [%02XH]\r\nEndAddress      [%02XH]\r\n",
                  m.start, m.end);
    char length[32];
    std::snprintf(length, sizeof length, "ContentLength   [%02XH]\r\n",
                  static_cast<uint8_t>(m.end - m.start + 1));
    std::string content;
    const auto bytes = std::span(copy).subspan(m.start, static_cast<size_t>(m.end - m.start) + 1);
    if (m.content == Content::text) {
        for (uint8_t b : bytes) {
            if (b == 0) break;
            content.push_back(static_cast<char>(b));
        }
    } else {
        pc::append_hex(content, bytes);
    }
    return "ITEM            [" + std::string(m.name) + "]" + kEol + offsets + "ContentType     [" +
           (m.content == Content::text ? "CHAR" : "HEX") + "]" + kEol + length +
           "Content         [" + content + "]" + kEol + kEol + kEol;
}

// The dump builds the new sheet beside the old one; a block that cannot be written fails the
// whole sheet at the end, so a half-written sheet never replaces a whole one.
void append_module(pc::FileReplacement& sheet, uint8_t start, uint8_t end, const Image& copy) {
    (void)sheet.write(block_text(module_at(start, end), copy));
}

bool write_header(pc::FileReplacement& sheet) {
    if (!sheet.open(kSheetFile)) return false;
    const std::string stars(97, '*');
    const std::array<std::string, 4> lines = {
        stars, "EEPROM DATA SHEET",
        "Note:Don't modify every module format, you can only modify the content between '[' "
        "and ']'",
        stars};
    bool ok = true;
    for (const auto& line : lines) ok = ok && sheet.write(line + kEol);
    return ok;
}

// The largest sheet read: a dump is about 6 KB, and an edited one has room to spare.
constexpr size_t kSheetCap = 1 << 20;

// The file as a DOS text-mode read delivers it: CR LF is one line end. A sheet that cannot be
// read whole counts as missing.
std::optional<std::string> read_text_file(const char* path) {
    pc::InputFile file = pc::read_input_file(path, kSheetCap);
    if (file.status != pc::InputFile::Status::ok) return std::nullopt;
    // CR LF becomes LF; every other byte is kept. The lines move up in place, a line at a time.
    std::string& text = file.bytes;
    size_t kept = 0, line = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != '\n') continue;
        std::copy(text.begin() + line, text.begin() + cr, text.begin() + kept);
        kept += cr - line;
        line = cr + 1;
    }
    std::copy(text.begin() + line, text.end(), text.begin() + kept);
    text.resize(kept + text.size() - line);
    return std::move(text);
}

// A forward reader over the sheet with the bounded searches of the load.
class SheetReader {
  public:
    static constexpr int kSearchPositions = 1000;
    static constexpr size_t kBracketReach = 20;
    static constexpr size_t kTypeLimit = 20;
    // A content is read up to its "]": the widest range, 256 bytes, takes 512 hex digits.
    static constexpr size_t kContentLimit = 512;

    explicit SheetReader(std::string text) : text_(std::move(text)) {}

    // Moves past the keyword if it starts within the next positions; otherwise past them.
    bool find(std::string_view keyword) {
        const size_t end = std::min(text_.size(), pos_ + kSearchPositions);
        // The text a keyword starting at the last position searched can reach.
        const std::string_view reach =
            std::string_view(text_).substr(0, std::min(text_.size(), end + keyword.size() - 1));
        const size_t at = reach.find(keyword, pos_);
        if (at == std::string_view::npos) {
            pos_ = std::max(pos_, end);
            return false;
        }
        pos_ = at + keyword.size();
        return true;
    }

    // Moves past the next "[" if it is among the next characters; otherwise past them.
    bool open_bracket() {
        const std::string_view reach = ahead(kBracketReach);
        const size_t at = reach.find('[');
        pos_ += at == std::string_view::npos ? reach.size() : at + 1;
        return at != std::string_view::npos;
    }

    // Two characters as an offset; a character that is not 0-9 or A-F counts with its code.
    uint8_t offset() {
        const int high = digit(next()), low = digit(next());
        return static_cast<uint8_t>(high * 16 + low);
    }

    // The text up to the next "]" (which is passed), or the next limit characters.
    std::string_view until_close(size_t limit) {
        const std::string_view value = ahead(limit);
        const size_t close = value.find(']');
        if (close == std::string_view::npos) {
            pos_ += value.size();
            return value;
        }
        pos_ += close + 1;
        return value.substr(0, close);
    }

  private:
    std::string_view ahead(size_t count) const {
        return std::string_view(text_).substr(std::min(pos_, text_.size()), count);
    }

    std::optional<char> next() {
        if (pos_ >= text_.size()) return std::nullopt;
        return text_[pos_++];
    }

    static int digit(std::optional<char> c) {
        if (!c) return 0;  // the file ended
        if (*c >= '0' && *c <= '9') return *c - '0';
        if (*c >= 'A' && *c <= 'F') return *c - 'A' + 10;
        return static_cast<uint8_t>(*c);
    }

    std::string text_;
    size_t pos_ = 0;
};

int content_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return static_cast<uint8_t>(c);
}

void place_content(Image& image, uint8_t start, uint8_t end, bool hex, std::string_view value) {
    if (end < start) return;
    const size_t length = end - start + 1u;
    for (size_t i = 0; i < length; ++i) image[start + i] = ' ';
    if (!hex) {
        for (size_t i = 0; i < length && i < value.size(); ++i) {
            image[start + i] = static_cast<uint8_t>(value[i]);
        }
        return;
    }
    const auto digit_at = [&](size_t k) { return k < value.size() ? content_digit(value[k]) : 0; };
    for (size_t i = 0; i < length; ++i) {
        image[start + i] = static_cast<uint8_t>(digit_at(2 * i) * 16 + digit_at(2 * i + 1));
    }
}

// Parses every block into the image; the message of the first broken block otherwise.
std::optional<const char*> parse_sheet(SheetReader& sheet, Image& image) {
    while (sheet.find("StartAddress")) {
        if (!sheet.open_bracket()) return "1Module format is destoryed, so can't load....!";
        const uint8_t start = sheet.offset();
        sheet.find("EndAddress");
        if (!sheet.open_bracket()) return "2Module format is destroyed, so can't load....!";
        const uint8_t end = sheet.offset();
        sheet.find("ContentType");
        if (!sheet.open_bracket()) return "3Module format is destoryed, so can't load....!";
        const bool hex = sheet.until_close(SheetReader::kTypeLimit) == "HEX";
        sheet.find("Content ");
        if (!sheet.open_bracket()) return "Module format is destoryed, so can't load....!";
        place_content(image, start, end, hex, sheet.until_close(SheetReader::kContentLimit));
    }
    return std::nullopt;
}

// Ends a dump or load that failed without its own key wait.
CommandResult failed(pc::Pc& pc, Started from) {
    if (from == Started::menu) read_key(pc);
    return CommandResult::file_failed;
}

CommandResult sheet_not_created(pc::Pc& pc, Started from) {
    print(pc, "Don't create EEPROM Data sheet file\n");
    return failed(pc, from);
}

}  // namespace

std::span<const SheetModule> sheet_modules() {
    return kModules;
}

CommandResult dump_data_sheet(pc::Pc& pc, Started from) {
    prepare_screen(pc);
    print(pc, "\nReading Values From EEPROM,Please Waiting......\n");
    Image copy{};
    for (int offset = 0; offset < 256; ++offset) {
        copy[offset] = eeprom_read_byte(pc, static_cast<uint16_t>(offset));
    }
    print(pc, "Successfully Read..\n");
    print(pc, "Create a dump file(eeprom.txt).....\n");
    pc::FileReplacement sheet;
    if (!write_header(sheet)) return sheet_not_created(pc, from);
    for (const auto& m : kModules) {
        if (m.start == kRomPartFlag) copy[kRomPartFlag] = kRomPartMark;
        append_module(sheet, m.start, m.end, copy);
    }
    if (!sheet.commit()) return sheet_not_created(pc, from);
    print(pc, "Successfully Create eeprom.txt!\n");
    read_key(pc);
    return CommandResult::done;
}

CommandResult load_data_sheet(pc::Pc& pc, Started from) {
    prepare_screen(pc);
    Image image{};
    auto text = read_text_file(kSheetFile);
    if (!text) {
        print(pc, "Don't find eeprom.txt...So this task is fail!");
        read_key(pc);
        return CommandResult::file_failed;
    }
    // The whole file is parsed before the first byte is written: a broken block leaves the
    // store as it was.
    SheetReader sheet(std::move(*text));
    if (const auto broken = parse_sheet(sheet, image)) {
        print(pc, "%s", *broken);
        return failed(pc, from);
    }
    print(pc, "\nWriting Value(eeprom.txt) into EEPROM,Please wait......\n");
    bool confirmed = true;
    for (int offset = 0; offset < 256; ++offset) {
        confirmed &= eeprom_write_byte(pc, static_cast<uint16_t>(offset), image[offset]) == 0;
    }
    print(pc, "Write successfully!\n");
    read_key(pc);
    return confirmed ? CommandResult::done : CommandResult::write_failed;
}

}  // namespace tesskar
