/*
 * Turns a word in the caller's buffer into a firmware call and the firmware's answer into text and
 * a Status. read picks items by that word, fetches the status byte once and walks the line tables
 * over it. write looks its word up among the write arguments; for a lock it first goes through
 * read to learn the current state. Both overwrite the caller's buffer with the result and show it
 * through display, while commit prints on failure alone.
 */
#include "kaldor/vpro_configuration.h"

#include <array>
#include <string_view>

#include "kaldor/tokens.h"

namespace kaldor {

namespace {

enum Item : uint8_t {
    // One bit per item, so a selection is a mask tested with &; 1 + 2 + 4 + 8 gives the 15 of
    // kAllItems.
    kEngine = 1,
    kDescriptor = 2,
    kState = 4,
    kOverride = 8,
    kAllItems = 15,
};

struct Selector {
    std::string_view word;
    uint8_t items;
};
constexpr std::array kSelectors = {
    Selector{"vpro_state", kState},
    Selector{"descriptor_state", kDescriptor},
    Selector{"mgmt_engine_state", kEngine},
    Selector{"override_state", kOverride},
};

struct Line {
    Status status;
    std::string_view text;
};

constexpr Line kNotSupportedRead{7, "\tVPro Configuration not supported (Read)"};
constexpr Line kNotSupportedWrite{7, "\tVPro Configuration not supported (Write)"};
constexpr Line kNotSupportedReset{7, "\tVPro Configuration not supported (Reset)"};
constexpr Line kInvalidWrite{6, "\tINVALID Command Line Argument (Write)"};
constexpr Line kLockRefused{
    5, "The VPro configuration is not set. You cannot lock an uncommitted state.\n"};

// By the state bits 0-1 of the status byte.
constexpr std::array<Line, 4> kStateLines = {{
    {3, "\tVPro Disabled"},
    {2, "\tVPro Enabled"},
    {6, "\tINVALID Command Line Argument (Read)"},
    {0, "\tVPro uncommited"},
}};

// One status bit each, in the order they are shown after the state.
struct BitItem {
    uint8_t item;
    uint8_t bit;
    Line when_set;
    Line when_clear;
};
// The engine's bit reports the disabled state, so here a set bit gives "disabled" (12), whereas a
// set override bit gives "enabled" (13).
constexpr std::array kBitItems = {
    BitItem{kDescriptor,
            vpro_bits::kDescriptorLocked,
            {9, "\tDescriptor locked"},
            {10, "\tDescriptor unlocked"}},
    BitItem{kEngine,
            vpro_bits::kEngineDisabled,
            {12, "\tManagement Engine disabled"},
            {11, "\tManagement Engine enabled"}},
    BitItem{kOverride,
            vpro_bits::kOverrideEnabled,
            {13, "\tFlash Protection Override enabled"},
            {14, "\tFlash Protection Override disabled"}},
};

struct WriteArgument {
    std::string_view word;
    uint8_t sub_function;
    uint8_t bh;
};
// enable and disable share one sub-function and differ in bh alone, 1 or 0. The words on and off
// are synonyms with the same values.
constexpr std::array kWriteArguments = {
    WriteArgument{"enable", vpro_fn::kSet, 1},  WriteArgument{"on", vpro_fn::kSet, 1},
    WriteArgument{"disable", vpro_fn::kSet, 0}, WriteArgument{"off", vpro_fn::kSet, 0},
    WriteArgument{"reset", vpro_fn::kReset, 0}, WriteArgument{"lock", vpro_fn::kLock, 0},
};

// Firmware refusals of a write; any other code reads as "not supported".
struct Refusal {
    uint8_t code;
    Line line;
};
constexpr std::array kRefusals = {
    Refusal{0x80, {8, "\tVPro Configuration already set"}},
    Refusal{0x81, {5, "\tVPro Configuration could not be set"}},
    Refusal{0x82, {9, "\tVPro Configuration could not be set (Descriptor Locked)"}},
    Refusal{0x83, {15, "\tDescriptor Lock Failed"}},
    Refusal{0x84, {16, "\tMAC Address not set."}},
    Refusal{0x85, {17, "\tMAC Address has invalid value."}},
};

constexpr std::string_view kCommitHint =
    "\nExecute 'CVNTAG reboot VPRO' to reboot and commit the configuration Lock.\n";

// An empty or unknown word is no error: it selects all four items.
uint8_t items_for(std::string_view selector) {
    for (const auto& s : kSelectors) {
        if (same_token(selector, s.word)) return s.items;
    }
    return kAllItems;
}

// The separator goes before a line rather than after it, so the text has no trailing newline;
// display ends the last line.
void append_line(std::string& lines, std::string_view line) {
    if (!lines.empty()) lines += '\n';
    lines += line;
}

}  // namespace

Status VProConfiguration::read(Buffer& buffer) {
    uint8_t items = items_for(buffer.text());
    const VProAnswer answer = ctx_.bios.vpro(vpro_fn::kStatus, 0);
    if (answer.failed) {
        buffer.assign(kNotSupportedRead.text);
        display(buffer);
        return kNotSupportedRead.status;
    }
    const uint8_t bits = answer.status_bits;
    std::string lines;
    Status result = 0;
    if (items & kState) {
        // The index is not checked, so the mask must leave no more than the values 0-3 that
        // kStateLines covers.
        const Line& line = kStateLines[bits & vpro_bits::kStateMask];
        append_line(lines, line.text);
        result = line.status;
    }
    // Each selected item replaces the status of the one before, which is exact when a single item
    // is selected: descriptor_state on a locked descriptor returns 9.
    for (const auto& b : kBitItems) {
        if (!(items & b.item)) continue;
        const Line& line = (bits & b.bit) ? b.when_set : b.when_clear;
        append_line(lines, line.text);
        result = line.status;
    }
    // With all four shown no single item's status can stand for the result, so -1 is returned
    // instead.
    if (items == kAllItems) result = -1;
    buffer.assign(lines);
    display(buffer);
    return result;
}

Status VProConfiguration::write(Buffer& text) {
    // A copy, since show overwrites the buffer while the success message still needs the word.
    const std::string argument = text.text();
    auto show = [&](const Line& line) {
        text.assign(line.text);
        display(text);
        return line.status;
    };
    const bool lock = same_token(argument, "lock");
    if (lock) {
        // read takes its selector from the buffer and replaces it with the state line, so it gets
        // a buffer other than the caller's. It also displays that line, which therefore appears
        // before the lock's own result.
        Buffer state(ctx_.bios.data());
        state.assign("vpro_state");
        Status s = read(state);
        // 2 is enabled and 3 is disabled. An uncommitted state (0), the invalid one (6) and a
        // failed status call (7) all end here, before any write call is made.
        if (s != 2 && s != 3) return show(kLockRefused);
    }
    const WriteArgument* chosen = nullptr;
    for (const auto& a : kWriteArguments) {
        if (same_token(argument, a.word)) chosen = &a;
    }
    if (!chosen) return show(kInvalidWrite);
    if (const VProAnswer answer = ctx_.bios.vpro(chosen->sub_function, chosen->bh); answer.failed) {
        // A refusal code found in the table gives its own line and status, such as 82h with 9;
        // other codes fall through to status 7.
        for (const auto& r : kRefusals) {
            if (r.code == answer.code) return show(r.line);
        }
        return show(kNotSupportedWrite);
    }
    std::string done = "\tWrite " + argument + " Succeeded!";
    if (lock) done += kCommitHint;
    text.assign(done);
    display(text);
    return 0;
}

Status VProConfiguration::display(const Buffer& buffer) {
    ctx_.out << buffer.text() << pc::endl;
    return 0;
}

Status VProConfiguration::commit() {
    if (ctx_.bios.vpro(vpro_fn::kCommit, 0).failed) {
        Buffer line(ctx_.bios.data());
        line.assign(kNotSupportedReset.text);
        display(line);
        return kNotSupportedReset.status;
    }
    return 0;
}

}  // namespace kaldor
