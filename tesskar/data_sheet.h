// eeprom.txt, the data sheet of the whole store: a header and one block per module (a named
// range of offsets holding characters or hex digits). The dump writes it; the load programs
// the store from it after the user has edited the contents between the brackets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/pc.h"
#include "tesskar/command_result.h"

namespace tesskar {

enum class Content { text, hex };

struct SheetModule {
    std::string_view name;
    uint8_t start, end;
    Content content;
};

// In the order the dump writes them.
std::span<const SheetModule> sheet_modules();

inline constexpr const char* kSheetFile = "eeprom.txt";

// Where a dump or load was started. From the menu, a failure message that ends the operation
// at once waits for a key, or the menu's next page would cover it before it could be read.
enum class Started { menu, command_line };

[[nodiscard]] CommandResult dump_data_sheet(pc::Pc& pc, Started from);
[[nodiscard]] CommandResult load_data_sheet(pc::Pc& pc, Started from);

}  // namespace tesskar
