// The small values: the channel ID and wallpaper option bytes, the read-only system ID and
// the TPM switch.
#pragma once

#include <span>
#include <string_view>

#include "kaldor/asset_item.h"

namespace kaldor {

// The label of a run of option values; the last row whose range holds the value wins.
struct OptionLabel {
    uint8_t from;
    uint8_t to;
    std::string_view name;
};

// One option byte addressed by its index; shown as "value: label", written from a decimal
// number, not checked or modified.
class OptionByte : public ModelTag {
  public:
    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override;
    Status check(Buffer& text) override { return unsupported(text); }
    Status modify(Buffer& text) override { return unsupported(text); }

  protected:
    OptionByte(ItemContext& ctx, std::string label, uint8_t index,
               std::span<const OptionLabel> labels)
        : ModelTag(ctx, std::move(label)), index_(index), labels_(labels) {}

  private:
    std::string_view label_for(uint8_t value) const;

    uint8_t index_;
    std::span<const OptionLabel> labels_;
};

class ChannelId : public OptionByte {
  public:
    explicit ChannelId(ItemContext& ctx);
};

class Wallpaper : public OptionByte {
  public:
    explicit Wallpaper(ItemContext& ctx);
};

class SystemId : public ModelTag {
  public:
    explicit SystemId(ItemContext& ctx) : ModelTag(ctx, "System Id: ") {}

    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override { return unsupported(text); }
    Status check(Buffer& text) override;
    Status modify(Buffer& text) override { return unsupported(text); }
};

class TpmValue : public ModelTag {
  public:
    explicit TpmValue(ItemContext& ctx) : ModelTag(ctx, "TPM Value: ") {}

    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override;
};

// A decimal integer conversion: blanks and tabs skipped, an optional sign, digits up to the
// first other character, no digits giving 0. Wraps instead of overflowing; only the low
// bits are ever used.
int32_t decimal_value(std::string_view text);

}  // namespace kaldor
