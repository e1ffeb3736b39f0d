// Text in and out of a run: the process's standard streams, a file, or a string a test reads.
// Built on stdio rather than the C++ stream library, whose locale set-up (every facet of
// every locale category) would otherwise run, and be relocated, at every start of every tool.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace pc {

class TextIn {
  public:
    virtual ~TextIn() = default;
    // The next byte as an unsigned char, or EOF.
    virtual int get() = 0;
};

// The next run of non-blank bytes, blanks before it skipped; false at the end of the input.
bool read_word(TextIn& in, std::string& word);
// The next line without its LF; false at the end of the input.
bool read_line(TextIn& in, std::string& line);

class TextOut {
  public:
    virtual ~TextOut() = default;
    virtual void write(std::string_view text) = 0;
    // Pushes what is held on to its place; false when any of the text written so far did
    // not reach it.
    virtual bool flush() = 0;
};

inline TextOut& operator<<(TextOut& out, std::string_view text) {
    out.write(text);
    return out;
}
inline TextOut& operator<<(TextOut& out, char c) {
    out.write(std::string_view(&c, 1));
    return out;
}
// Integers in decimal. Bytes and characters have no overload: the stream library shows them
// as characters, and which of the two a caller means should be written out.
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, signed char> &&
         !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> &&
         !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
         !std::same_as<T, char32_t>) TextOut&
operator<<(TextOut& out, T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.write(std::string_view(digits, static_cast<size_t>(end - digits)));
    return out;
}

// Manipulators as the stream library has them: flush, and endl, which also ends the line.
inline TextOut& flush(TextOut& out) {
    out.flush();
    return out;
}
inline TextOut& endl(TextOut& out) {
    out.write("\n");
    out.flush();
    return out;
}
inline TextOut& operator<<(TextOut& out, TextOut& (*manipulator)(TextOut&)) {
    return manipulator(out);
}

// A stdio stream, which stays its owner's. A stream tied to another flushes that one before
// each read or write, so what a person reads comes in the order it was written (a message on
// standard error after the output line before it, a prompt before the answer is read).
class FileIn final : public TextIn {
  public:
    explicit FileIn(std::FILE* file, std::FILE* tied = nullptr) : file_(file), tied_(tied) {}
    int get() override;

  private:
    std::FILE* file_;
    std::FILE* tied_;
};

class FileOut final : public TextOut {
  public:
    explicit FileOut(std::FILE* file, std::FILE* tied = nullptr) : file_(file), tied_(tied) {}
    void write(std::string_view text) override;
    bool flush() override;

  private:
    std::FILE* file_;
    std::FILE* tied_;
};

// The process's own standard streams, input and standard error tied to standard output;
// standard error is unbuffered, as stdio keeps it.
TextIn& standard_input();
TextOut& standard_output();
TextOut& standard_error();

class StringIn final : public TextIn {
  public:
    explicit StringIn(std::string text = {}) : text_(std::move(text)) {}
    int get() override {
        return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : EOF;
    }

  private:
    std::string text_;
    size_t at_ = 0;
};

class StringOut final : public TextOut {
  public:
    void write(std::string_view text) override { text_ += text; }
    bool flush() override { return true; }
    const std::string& str() const { return text_; }
    // Empty again, the storage kept for what comes next.
    void clear() { text_.clear(); }

  private:
    std::string text_;
};

}  // namespace pc
