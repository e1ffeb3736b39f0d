#include "dovel/option_page.h"

#include <cctype>

#include "dovel/console.h"

namespace dovel {

namespace {

constexpr int kPageRow = 5;

const ChoiceSet* offered(Session& s, const OptionPage& page) {
    for (const ChoiceSet& set : page.choice_sets)
        if (set.when_flags.holds(s.flags) && set.when_byte.holds(s.image())) return &set;
    return nullptr;
}

const Choice* chosen(const ChoiceSet& set, const Key& key) {
    if (key.extended()) return nullptr;
    const int c = std::toupper(key.code);
    for (const Choice& choice : set.choices)
        if (choice.key == c) return &choice;
    return nullptr;
}

}  // namespace

void run_option_page(Session& s, const OptionPage& page) {
    s.pc.clrscr();
    s.pc.gotoxy(1, kPageRow);
    for (const CurrentLine& line : page.current) {
        if (line.when[0].holds(s.image()) && line.when[1].holds(s.image())) {
            s.pc.print(line.text);
            break;
        }
    }
    const ChoiceSet* set = offered(s, page);
    if (set != nullptr)
        for (const std::string& line : set->lines) s.pc.print(line);
    const Key key = read_console_key(s.pc);
    if (!key.extended()) s.pc.put_char(key.code);
    const Choice* choice = set != nullptr ? chosen(*set, key) : nullptr;
    if (choice == nullptr) return;
    for (const ByteChange& change : choice->changes) {
        uint8_t& byte = s.image()[change.offset];
        byte = static_cast<uint8_t>((byte & change.keep) | change.set);
    }
    s.pc.print(choice->confirmation);
    s.pc.print("Press any to exit.\n");
    wait_for_key(s.pc);
    store_image(s);
}

}  // namespace dovel
