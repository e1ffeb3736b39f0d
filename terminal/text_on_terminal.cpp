#include "terminal/text_on_terminal.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace terminal {

bool locale_is_utf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace terminal
