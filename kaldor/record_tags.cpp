#include "kaldor/record_tags.h"

#include <algorithm>

#include "kaldor/settings.h"

namespace kaldor {

namespace {

// Reads answer in the long layout; its character field bounds what is shown.
constexpr Layout kAnswer = kLongLayout;

}  // namespace

RecordTag::RecordTag(ItemContext& ctx, std::string label, Layout layout, bool shows_checksum)
    : ModelTag(ctx, std::move(label)), layout_(layout), shows_checksum_(shows_checksum) {}

bool RecordTag::fits(const std::string& text) {
    if (text.size() <= layout_.capacity) return true;
    ctx_.err << label_ << "value too long (" << text.size() << " characters, at most "
             << layout_.capacity << ")" << pc::endl;
    return false;
}

bool RecordTag::prepare(Buffer& text) {
    if (!resolve_argument(text) || !fits(text.text())) return false;
    encode(text.text(), value_);
    return true;
}

Status RecordTag::check(Buffer& text) {
    if (Status s = read(value_)) return s;
    if (!fits(text.text())) return 1;
    Buffer wanted(ctx_.bios.data());
    encode(text.text(), wanted);
    return compare_records(value_.bytes(), wanted.bytes(), layout_);
}

Status RecordTag::display(const Buffer& buffer) {
    auto record = buffer.bytes();
    auto chars = record.subspan(1, kAnswer.capacity);
    auto end = std::ranges::find(chars, uint8_t{0});
    ctx_.out << label_ << "size=" << unsigned{record[0]}
             << " number=" << std::string(chars.begin(), end);
    if (shows_checksum_) {
        ctx_.out << " checksum=0x" << hex_word(record[kAnswer.checksum_at]);
    }
    ctx_.out << pc::endl;
    return 0;
}

void RecordTag::encode(std::string_view text, Buffer& dest) {
    encode_record(text, dest.bytes(), layout_);
}

Status SerialTag::read(Buffer& buffer) {
    if (Status s = ctx_.bios.read_record(fn::kReadSerial, 0, buffer, kBufferSize)) return s;
    display(buffer);
    return 0;
}

Status SerialTag::write(Buffer& text) {
    if (!prepare(text)) return 1;
    Status s = ctx_.bios.write_record(fn::kWriteSerial, 0, settings::kTagWriteGuard, value_);
    // A text beyond the short layout's capacity has no valid short record to fall back on.
    if (s == 0 || text.text().size() > kShortLayout.capacity) return s;
    encode(text.text(), value_);
    relayout(value_);
    return ctx_.bios.write_record(fn::kWriteSerial, 0, settings::kTagWriteGuard, value_);
}

void SerialTag::relayout(Buffer& record) {
    auto b = record.bytes();
    b[kShortLayout.checksum_at] = b[kLongLayout.checksum_at];
}

Status AssetTag::read(Buffer& buffer) {
    if (Status s = ctx_.bios.read_record(fn::kReadAssetTag, 0, buffer, kLongLayout.size)) {
        return s;
    }
    display(buffer);
    return 0;
}

Status AssetTag::write(Buffer& text) {
    if (!prepare(text)) return 1;
    return ctx_.bios.write_record(fn::kWriteAssetTag, 0, settings::kTagWriteGuard, value_);
}

Status ShortRecordTag::read(Buffer& buffer) {
    if (Status s = ctx_.bios.read_record(function_, 0, buffer, kBufferSize)) return s;
    display(buffer);
    return 0;
}

Status ShortRecordTag::write(Buffer& text) {
    if (!prepare(text)) return 1;
    return ctx_.bios.write_record(function_, 1, 0, value_);
}

}  // namespace kaldor
