#include "dovel/console.h"

#include <string_view>

#include "pc/hex_text.h"

namespace dovel {

Key read_console_key(pc::Pc& pc) {
    Key key{pc.read_char()};
    if (key.extended()) key.scan = pc.read_char();
    return key;
}

void wait_for_key(pc::Pc& pc) {
    read_console_key(pc);
}

void print_chars(pc::Pc& pc, std::span<const uint8_t> bytes) {
    pc.print(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void print_hex(pc::Pc& pc, std::span<const uint8_t> bytes) {
    pc.print(pc::hex_text(bytes));
}

}  // namespace dovel
