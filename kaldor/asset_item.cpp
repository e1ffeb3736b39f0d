#include "kaldor/asset_item.h"

#include <charconv>

#include "pc/safe_file.h"

namespace kaldor {

namespace {

constexpr size_t kArgumentFileCap = 4096;

}  // namespace

std::string hex_word(uint16_t value) {
    char digits[4];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(digits, end);
}

ModelTag::ModelTag(ItemContext& ctx, std::string label)
    : ctx_(ctx), value_(ctx.bios.data()), label_(std::move(label)) {}

Status ModelTag::read(Buffer& buffer) {
    if (Status s = ctx_.bios.read_model(buffer)) return s;
    display(buffer);
    return 0;
}

Status ModelTag::write(Buffer& text) {
    if (!resolve_argument(text)) return 1;
    encode(text.text(), value_);
    return ctx_.bios.write_model(value_);
}

Status ModelTag::check(Buffer& text) {
    if (Status s = read(value_)) return s;
    Buffer wanted(ctx_.bios.data());
    encode(text.text(), wanted);
    return value_.text().find(wanted.text()) != std::string::npos ? 0 : 1;
}

Status ModelTag::modify(Buffer& text) {
    if (Status s = write(text)) return s;
    return check(text);
}

Status ModelTag::generate(Buffer& text) {
    ctx_.out << '\n' << "Enter " << label_ << pc::flush;
    std::string word;
    // Input that ends before a word is typed gives nothing to store, not an empty value.
    if (!pc::read_word(ctx_.in, word)) return 1;
    value_.assign(word);
    if (!resolve_argument(value_)) return 1;
    // The file is named by the command-line string and used only as a name; the line counts
    // as stored only once the finished file has replaced the old one.
    const std::string line = value_.text() + "\r\n";
    return pc::replace_file(text.text().c_str(), line) == pc::ReplaceStatus::ok ? 0 : 1;
}

Status ModelTag::display(const Buffer& buffer) {
    ctx_.out << label_ << buffer.text() << pc::endl;
    return 0;
}

bool ModelTag::resolve_argument(Buffer& text) {
    std::string name = text.text();
    if (name.find('.') == std::string::npos) return true;
    // Only a regular file with a line in it serves: a directory or an empty file would
    // otherwise read as an empty value and erase the stored one. Only the first line is
    // taken, and the buffer holds less than the cap.
    const pc::InputFile file = pc::read_input_file(name.c_str(), kArgumentFileCap);
    if (file.status == pc::InputFile::Status::cannot_open ||
        file.status == pc::InputFile::Status::read_failed || file.bytes.empty())
        return false;
    std::string line = file.bytes.substr(0, file.bytes.find('\n'));
    // Text mode: the CR of a DOS line end is not part of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.assign(line);
    return true;
}

void ModelTag::encode(std::string_view text, Buffer& dest) {
    dest.assign(text);
}

Status ModelTag::unsupported(Buffer& text) {
    (void)resolve_argument(text);
    return 1;
}

}  // namespace kaldor
