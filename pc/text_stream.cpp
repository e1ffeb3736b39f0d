/*
 * Reads words and lines a byte at a time through TextIn and carries bytes to and from stdio. The
 * standard streams are function-local statics, built on first use and shared by their callers.
 */
#include "pc/text_stream.h"

namespace pc {

namespace {

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// The blank that ends a word is consumed with it: after "ab" is read from "ab\ncd", read_line
// gives "cd".
bool read_word(TextIn& in, std::string& word) {
    word.clear();
    int c = in.get();
    while (is_blank(c)) c = in.get();
    for (; c != EOF && !is_blank(c); c = in.get()) word.push_back(static_cast<char>(c));
    return !word.empty();
}

bool read_line(TextIn& in, std::string& line) {
    line.clear();
    int c = in.get();
    // No empty line follows a final LF: "a" and "a\n" both hold one line.
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = in.get()) line.push_back(static_cast<char>(c));
    return true;
}

int FileIn::get() {
    if (tied_) std::fflush(tied_);
    return std::getc(file_);
}

void FileOut::write(std::string_view text) {
    if (tied_) std::fflush(tied_);
    std::fwrite(text.data(), 1, text.size(), file_);
}

bool FileOut::flush() {
    // The error flag stays set, so an earlier failed write still counts when nothing is left to
    // flush.
    return std::fflush(file_) == 0 && !std::ferror(file_);
}

TextIn& standard_input() {
    static FileIn in(stdin, stdout);
    return in;
}

TextOut& standard_output() {
    static FileOut out(stdout);
    return out;
}

TextOut& standard_error() {
    static FileOut err(stderr, stdout);
    return err;
}

}  // namespace pc
