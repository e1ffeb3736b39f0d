#include "kaldor/option_items.h"

#include <array>
#include <cctype>

#include "kaldor/settings.h"

namespace kaldor {

namespace {

constexpr std::string_view kGenericImage = "Generic image (current BTO / CTO image)";

constexpr std::array kChannelLabels = {
    OptionLabel{0x00, 0xFF, kGenericImage},
    OptionLabel{1, 1, "Ostrel CTO"},
    OptionLabel{2, 2, "Quorvel"},
    OptionLabel{3, 3, "Dansett"},
};

using settings::kWallpaperDesigns;
constexpr std::array kWallpaperLabels = {
    OptionLabel{0x00, 0xFF, "Default"},      OptionLabel{1, 1, kGenericImage},
    OptionLabel{2, 2, kWallpaperDesigns[0]}, OptionLabel{3, 3, kWallpaperDesigns[1]},
    OptionLabel{4, 4, kWallpaperDesigns[2]}, OptionLabel{5, 5, kWallpaperDesigns[3]},
    OptionLabel{6, 6, kWallpaperDesigns[4]}, OptionLabel{7, 7, kWallpaperDesigns[5]},
    OptionLabel{8, 8, kWallpaperDesigns[6]},
};

}  // namespace

int32_t decimal_value(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

ChannelId::ChannelId(ItemContext& ctx)
    : OptionByte(ctx, "Channel Id: ", kChannelIndex, kChannelLabels) {}

Wallpaper::Wallpaper(ItemContext& ctx)
    : OptionByte(ctx, "Wallpaper: ", kWallpaperIndex, kWallpaperLabels) {}

std::string_view OptionByte::label_for(uint8_t value) const {
    std::string_view name;
    for (const auto& row : labels_) {
        if (value >= row.from && value <= row.to) name = row.name;
    }
    return name;
}

Status OptionByte::read(Buffer& buffer) {
    uint8_t value = 0;
    if (Status s = ctx_.bios.read_option(index_, value)) return s;
    buffer.assign(std::to_string(value) + ": " + std::string(label_for(value)));
    display(buffer);
    return 0;
}

Status OptionByte::write(Buffer& text) {
    auto value = static_cast<uint8_t>(decimal_value(text.text()));
    return ctx_.bios.write_option(index_, value);
}

Status SystemId::read(Buffer& buffer) {
    uint16_t id = 0;
    if (Status s = ctx_.bios.read_system_id(id)) return s;
    buffer.assign(hex_word(id));
    display(buffer);
    return 0;
}

Status SystemId::check(Buffer& text) {
    if (Status s = read(value_)) return s;
    int order = value_.text().compare(text.text());
    return order == 0 ? 0 : (order < 0 ? -1 : 1);
}

Status TpmValue::read(Buffer& buffer) {
    bool on = false;
    if (Status s = ctx_.bios.read_tpm(on)) return s;
    buffer.assign(on ? "ON" : "OFF");
    display(buffer);
    return 0;
}

Status TpmValue::write(Buffer& text) {
    if (!resolve_argument(text)) return 1;
    std::string lower = text.text();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    text.assign(lower);
    return ctx_.bios.write_tpm(lower == "on");
}

}  // namespace kaldor
