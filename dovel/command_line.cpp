#include "dovel/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "dovel/field_page.h"
#include "dovel/fields.h"
#include "dovel/image_file.h"
#include "dovel/info_screens.h"
#include "dovel/line_editor.h"

namespace dovel {

namespace {

constexpr int kPlatformIdDigits = 2;

struct Args {
    int count;
    char** vector;
    int index = 1;

    bool another() const { return index + 1 < count; }
};

// The first blank-delimited word of an argument, cut to what the argument word holds.
std::string first_word(const char* arg) {
    std::string_view text(arg);
    const auto is_blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)); };
    const auto begin = std::ranges::find_if_not(text, is_blank);
    const auto end = std::find_if(begin, text.end(), is_blank);
    std::string word(begin, end);
    if (word.size() >= kArgWordSize) word.resize(kArgWordSize - 1);
    return word;
}

bool is_switch_word(std::string_view word) {
    return word.starts_with("--");
}

[[noreturn]] void wrong_parameter(Session& s) {
    s.pc.print("\nWrong parameter(s) given. Please use '/?' for help!");
    s.pc.exit(kFailureStatus);
}

// The words after the switch up to the next "--" word, joined by single blanks.
std::optional<std::string> collect_value(Args& args) {
    if (!args.another()) return std::nullopt;
    ++args.index;
    std::string value = first_word(args.vector[args.index]);
    if (is_switch_word(value)) return std::nullopt;
    while (args.another()) {
        const std::string word = first_word(args.vector[args.index + 1]);
        if (is_switch_word(word)) break;
        ++args.index;
        if (value.size() < kArgValueMax) value += ' ' + word;
    }
    if (value.size() > kArgValueMax) value.resize(kArgValueMax);
    return value;
}

// Gathers the value into the edit buffer and announces it.
void take_value(Session& s, Args& args, std::string_view announcement, const char* input_line) {
    const std::optional<std::string> value = collect_value(args);
    if (!value) wrong_parameter(s);
    std::ranges::fill(s.edit, '\0');
    std::ranges::copy(*value, s.edit.begin());
    s.pc.print(announcement);
    s.pc.printf(input_line, value->c_str());
}

void require_hex(Session& s, int digits) {
    if (check_hex_digits(s, digits) != 0) s.pc.exit(kFailureStatus);
}

void write_field(Session& s, Args& args, const Field& field) {
    const bool hex = field.kind == FieldKind::hex;
    take_value(s, args, field.announcement,
               hex ? "\nInput number is '%s'" : "\nInput string is '%s'");
    if (hex) require_hex(s, field.digits());
    run_field_page(s, field);
    s.pc.print(".Done!");
}

// Only a first digit 8 selects the second platform; the revision bit and bits 1-3 stay.
void write_platform_id(Session& s, Args& args) {
    take_value(s, args, "\nWriting Morvath/Quellin platform ID......", "\nInput number is '%s'");
    require_hex(s, kPlatformIdDigits);
    uint8_t& byte = s.image()[bytes::kPanelOrPlatform];
    byte = static_cast<uint8_t>((byte & 0x0F) | (s.edit[0] == '8' ? 0x80 : 0x00));
    store_image(s);
    s.pc.print(".Done!");
}

void set_playdeck_flag(Session& s) {
    s.image()[bytes::kPlaydeck1] = 0x01;
    s.image()[bytes::kPlaydeck2] = 0x01;
    store_image(s);
    s.pc.print(".Done!");
}

void perform(Session& s, Args& args, const Switch& sw) {
    switch (sw.action) {
        case SwitchAction::show_all: show_all_fields(s); break;
        case SwitchAction::field_write: write_field(s, args, *sw.field); break;
        case SwitchAction::playdeck_flag: set_playdeck_flag(s); break;
        case SwitchAction::platform_id: write_platform_id(s, args); break;
        case SwitchAction::save_file: save_image_file(s); break;
        case SwitchAction::load_file: load_image_file(s); break;
        case SwitchAction::help: show_command_help(s); s.pc.exit(0);
    }
}

const Switch* find_switch(const Session& s, std::string_view word) {
    const auto& table = s.edition.switches;
    const auto it = std::ranges::find(table, word, &Switch::word);
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

void run_command_line(Session& s, int argc, char** argv) {
    for (Args args{argc, argv}; args.index < args.count; ++args.index) {
        const Switch* sw = find_switch(s, first_word(args.vector[args.index]));
        if (sw == nullptr) wrong_parameter(s);
        if (!s.has(sw->requires_flags)) continue;
        s.command_line_mode = true;
        perform(s, args, *sw);
        s.command_line_mode = false;
    }
}

}  // namespace dovel
