#include "terminal/text_on_terminal.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstring>

#include "pc/cp437.h"

namespace terminal {

bool locale_is_utf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string streamed_text(std::string_view console, bool utf8) {
    std::string shown;
    for (char c : console) {
        const auto byte = static_cast<uint8_t>(c);
        if (c == '\a') continue;
        if (byte >= 0x80)
            shown += utf8 ? std::string(pc::cp437::to_utf8(byte))
                          : std::string(1, pc::cp437::to_ascii(byte));
        else
            shown += c;
    }
    return shown;
}

}  // namespace terminal
