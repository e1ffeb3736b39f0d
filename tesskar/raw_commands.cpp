#include "tesskar/raw_commands.h"

#include <string>
#include <vector>

#include "tesskar/console.h"
#include "tesskar/ec_eeprom.h"
#include "tesskar/menu.h"

namespace tesskar {
namespace {

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

struct Range {
    uint8_t start, end;
};

// Both offset words, or the usage page and nullopt.
std::optional<Range> parse_range(pc::Pc& pc, std::string_view start, std::string_view end) {
    const auto s = parse_offset_word(start);
    const auto e = s ? parse_offset_word(end) : std::nullopt;
    if (!e) {
        show_usage(pc);
        return std::nullopt;
    }
    return Range{*s, *e};
}

constexpr const char* kColumns = "Address    WriteValue    ReadValue  CheckStatus\n";

void print_check(pc::Pc& pc, bool pass) {
    print(pc, "        %s\n", pass ? "PASS" : "FAIL");
}

// How a row shows the byte it writes and the byte read back.
struct RowStyle {
    void (*written)(pc::Pc&, int offset, uint8_t value);
    void (*read_back)(pc::Pc&, uint8_t value);
};

constexpr RowStyle kHexRows = {
    [](pc::Pc& pc, int offset, uint8_t value) {
        print(pc, " 0X%02X        0X%02X", offset, value);
    },
    [](pc::Pc& pc, uint8_t value) { print(pc, "          0X%02X", value); },
};

constexpr RowStyle kCharRows = {
    [](pc::Pc& pc, int offset, uint8_t value) { print(pc, " 0X%02X          %c", offset, value); },
    [](pc::Pc& pc, uint8_t value) { print(pc, "            %c", value); },
};

// One row per byte from the range's start: written, read back and checked. The range's end
// stops the writing before the bytes run out.
CommandResult write_rows(pc::Pc& pc, Range range, const std::vector<uint8_t>& bytes,
                         const RowStyle& style) {
    print(pc, "%s", kColumns);
    int passed = 0, written = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int offset = range.start + static_cast<int>(i);
        const uint8_t value = bytes[i];
        style.written(pc, offset, value);
        eeprom_write_byte(pc, static_cast<uint16_t>(offset), value);
        const uint8_t back = eeprom_read_byte(pc, static_cast<uint16_t>(offset));
        style.read_back(pc, back);
        print_check(pc, back == value);
        passed += back == value;
        ++written;
        if (offset >= range.end) break;
    }
    print(pc, "\nWrite successfully byte number : %d ", passed);
    return passed == written ? CommandResult::done : CommandResult::write_failed;
}

}  // namespace

std::optional<uint8_t> parse_offset_word(std::string_view word) {
    std::string padded(word);
    if (padded.size() == 1) padded.insert(padded.begin(), '0');
    if (padded.size() < 2) return std::nullopt;
    const auto high = hex_digit(padded[0]), low = hex_digit(padded[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<uint8_t>(*high * 16 + *low);
}

CommandResult fill_store(pc::Pc& pc, uint8_t value) {
    print(pc, value == 0xFF ? "Write 0xFF to EEPROM from address 00 - FF\n"
                            : "Write Zero to EEPROM from address 00 - FF\n");
    bool all_confirmed = true;
    for (int offset = 0x00; offset <= 0xFF; ++offset) {
        all_confirmed &= eeprom_write_byte(pc, static_cast<uint16_t>(offset), value) == 0;
        print(pc, ".");
    }
    print(pc, "\nSuccessfully to Write EEPROM!\n");
    return all_confirmed ? CommandResult::done : CommandResult::write_failed;
}

CommandResult read_range(pc::Pc& pc, std::string_view start, std::string_view end) {
    const auto range = parse_range(pc, start, end);
    if (!range) return CommandResult::bad_arguments;
    const int count = static_cast<uint8_t>(range->end - range->start) + 1;
    uint8_t offset = range->start;
    for (int i = 0; i < count; ++i, ++offset) {
        const uint8_t value = eeprom_read_byte(pc, offset);
        print(pc, "0x%02X : %02X (%c)\n", offset, value, value);
    }
    return CommandResult::done;
}

CommandResult write_hex_range(pc::Pc& pc, std::string_view start, std::string_view end,
                              std::string_view digits) {
    const auto range = parse_range(pc, start, end);
    if (!range) return CommandResult::bad_arguments;
    std::vector<int> values;
    for (char c : digits) {
        const auto d = hex_digit(c);
        if (!d) {
            show_usage(pc);
            return CommandResult::bad_arguments;
        }
        values.push_back(*d);
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(values[i] * 16 + values[i + 1]));
    return write_rows(pc, *range, bytes, kHexRows);
}

CommandResult write_char_range(pc::Pc& pc, std::string_view start, std::string_view end,
                               std::string_view text) {
    const auto range = parse_range(pc, start, end);
    if (!range) return CommandResult::bad_arguments;
    return write_rows(pc, *range, std::vector<uint8_t>(text.begin(), text.end()), kCharRows);
}

}  // namespace tesskar
