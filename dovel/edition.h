// What tells one edition of the utility from the other: its model detection, field set,
// switches, menu, key table, display rows and help lines. Both editions run the same code
// over these descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovel {

// Model flags, set once by the model detection.
enum Flag : unsigned {
    show_region_block = 1u << 0,
    use_install_page = 1u << 1,
    show_project_code = 1u << 2,
    v2_install_only = 1u << 3,
    show_tv_reset = 1u << 4,
    show_region_only = 1u << 5,
    show_extended_block = 1u << 6,
    show_platform_id = 1u << 7,
};

// A condition on the model flags: every flag of all_of set and none of none_of.
struct FlagTest {
    unsigned all_of = 0;
    unsigned none_of = 0;

    bool holds(unsigned flags) const {
        return (flags & all_of) == all_of && (flags & none_of) == 0;
    }
};

// A condition on one area byte: (byte AND mask) == value. Mask 0 always holds.
struct ByteTest {
    uint8_t offset = 0;
    uint8_t mask = 0;
    uint8_t value = 0;

    bool holds(std::span<const uint8_t> image) const { return (image[offset] & mask) == value; }
};

// A line printed only when its flag condition holds.
struct Line {
    std::string_view text;
    FlagTest when{};
};

enum class FieldKind { text, hex };

// A text or hexadecimal field of the area with its page and its switch announcement.
struct Field {
    std::string_view label;  // 23 characters, ending in "["
    uint8_t offset;
    uint8_t length;  // bytes
    FieldKind kind;
    std::string_view announcement;

    int digits() const { return length * 2; }
};

// One byte change of an option choice: byte = (byte AND keep) OR set.
struct ByteChange {
    uint8_t offset;
    uint8_t keep;
    uint8_t set;
};

struct Choice {
    char key;  // a letter is accepted in either case
    std::vector<ByteChange> changes;
    std::string confirmation;
};

// The choice lines and choices an option page offers when its conditions hold.
struct ChoiceSet {
    FlagTest when_flags{};
    ByteTest when_byte{};
    std::vector<std::string> lines;
    std::vector<Choice> choices;
};

// A current-value line: the first row whose two tests hold is printed.
struct CurrentLine {
    std::array<ByteTest, 2> when;
    std::string text;
};

struct OptionPage {
    std::vector<CurrentLine> current;
    std::vector<ChoiceSet> choice_sets;  // the first that holds is offered
};

// The page make returns, made when a key first opens it: a run of a switch opens none.
template <OptionPage (*make)()>
const OptionPage& made_page() {
    static const OptionPage page = make();
    return page;
}

enum class Action {
    key_help,
    show_all,
    field_page,
    option_page,
    save_file,
    load_file,
    leave,
};

struct MenuKey {
    char key;  // upper case; letters are accepted in either case
    Action action;
    const Field* field = nullptr;
    const OptionPage& (*page)() = nullptr;  // made_page<...>
    FlagTest when{};                        // otherwise the key only shows the menu again
};

enum class SwitchAction {
    show_all,
    field_write,  // text or hex, as the field is
    playdeck_flag,
    platform_id,
    save_file,
    load_file,
    help,
};

struct Switch {
    std::string_view word;
    SwitchAction action;
    const Field* field = nullptr;
    unsigned requires_flags = 0;  // without them the switch is skipped silently
};

// A row of the display of all fields.
struct DisplayRow {
    std::string_view label;
    uint8_t offset;
    uint8_t length;
    FieldKind shown_as;
    std::string_view trailer;
    FlagTest when_flags{};
    ByteTest when_byte{};
};

// Signatures that, the first of them found in the ROM, set these flags.
struct SignatureGroup {
    std::span<const std::string_view> signatures;
    unsigned flags;
};

struct Edition {
    std::vector<SignatureGroup> detection;
    std::vector<Switch> switches;
    std::vector<Line> menu;
    std::vector<MenuKey> keys;
    std::string_view display_header;
    int display_rule;
    std::vector<DisplayRow> display;
    std::vector<Line> help_switches;  // between the common head and tail of the help
};

const Edition& dovel_edition();
const Edition& dovel14_edition();

}  // namespace dovel
