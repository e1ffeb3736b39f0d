// The text tags the firmware keeps as records: serial number and asset tag in the long
// layout, SKU number and motherboard serial number in the short one.
#pragma once

#include "kaldor/asset_item.h"

namespace kaldor {

// A value kept as a text record: encoded with upper-casing and a checksum, checked by
// comparing records, displayed with its size and characters.
class RecordTag : public ModelTag {
  public:
    Status check(Buffer& text) override;
    Status display(const Buffer& buffer) override;
    void encode(std::string_view text, Buffer& dest) override;

  protected:
    RecordTag(ItemContext& ctx, std::string label, Layout layout, bool shows_checksum);
    // Resolves the argument and encodes it into the value buffer; false when the argument
    // file cannot be read or the text does not fit the record (said on the error stream).
    [[nodiscard]] bool prepare(Buffer& text);
    [[nodiscard]] bool fits(const std::string& text);

    Layout layout_;
    bool shows_checksum_;
};

class SerialTag : public RecordTag {
  public:
    explicit SerialTag(ItemContext& ctx) : SerialTag(ctx, "Serial Tag: ", true) {}

    Status read(Buffer& buffer) override;
    // The long record first; a firmware that refuses it is sent the short layout once.
    Status write(Buffer& text) override;
    // Rearranges a long record for the short layout: the checksum also at offset 17.
    virtual void relayout(Buffer& record);

  protected:
    SerialTag(ItemContext& ctx, std::string label, bool shows_checksum)
        : RecordTag(ctx, std::move(label), kLongLayout, shows_checksum) {}
};

class AssetTag : public SerialTag {
  public:
    explicit AssetTag(ItemContext& ctx) : SerialTag(ctx, "Asset Tag: ", false) {}

    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override;
};

// SKU number and MBSN differ only in the function code: BX 0 reads, BX 1 writes.
class ShortRecordTag : public RecordTag {
  public:
    Status read(Buffer& buffer) override;
    Status write(Buffer& text) override;

  protected:
    ShortRecordTag(ItemContext& ctx, std::string label, uint16_t function)
        : RecordTag(ctx, std::move(label), kShortLayout, true), function_(function) {}

  private:
    uint16_t function_;
};

class SkuTag : public ShortRecordTag {
  public:
    explicit SkuTag(ItemContext& ctx) : ShortRecordTag(ctx, "Sku Tag: ", fn::kSku) {}
};

class MbsnTag : public ShortRecordTag {
  public:
    explicit MbsnTag(ItemContext& ctx) : ShortRecordTag(ctx, "MBSN Tag: ", fn::kMbsn) {}
};

}  // namespace kaldor
