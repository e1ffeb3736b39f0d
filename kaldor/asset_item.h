// The asset item family: one object per run stands for the value the command names and
// knows how to read, write, check, modify and generate it. `ModelTag` is the model name
// and the base of every other item; its shared behaviours (argument files, the generate
// file, the default display, the substring check) serve every item that does not override
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kaldor/asset_interface.h"
#include "pc/text_stream.h"

namespace kaldor {

// What an item reaches during its one operation.
struct ItemContext {
    AssetBios& bios;
    pc::TextOut& out;
    pc::TextOut& err;
    pc::TextIn& in;
};

// A 16-bit value in lower-case hexadecimal without leading zeros (-1 as ffff).
std::string hex_word(uint16_t value);

class AssetItem {
  public:
    virtual ~AssetItem() = default;

    [[nodiscard]] virtual Status read(Buffer& buffer) = 0;
    [[nodiscard]] virtual Status write(Buffer& text) = 0;
    [[nodiscard]] virtual Status check(Buffer& text) = 0;
    [[nodiscard]] virtual Status modify(Buffer& text) = 0;
    [[nodiscard]] virtual Status generate(Buffer& text) = 0;
    virtual Status display(const Buffer& buffer) = 0;
    [[nodiscard]] virtual bool resolve_argument(Buffer& text) = 0;
};

class ModelTag : public AssetItem {
  public:
    explicit ModelTag(ItemContext& ctx, std::string label = "Model Tag: ");

    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override;
    Status check(Buffer& text) override;
    Status modify(Buffer& text) override;
    Status generate(Buffer& text) override;
    Status display(const Buffer& buffer) override;
    bool resolve_argument(Buffer& text) override;
    // Lays the text out in the item's value-buffer form; the model name is the text itself.
    virtual void encode(std::string_view text, Buffer& dest);

  protected:
    // An operation the item does not offer: the argument is still resolved (so the report
    // shows a file's line), and the answer is 1 without any firmware request.
    Status unsupported(Buffer& text);

    ItemContext& ctx_;
    Buffer value_;
    std::string label_;
};

}  // namespace kaldor
