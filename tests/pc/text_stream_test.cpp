#include "pc/text_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Words and lines as the stream library's >> and getline take them: blanks of every kind
// part words, a last line without its LF is still a line, and the end gives false.
TEST(TextStream, ReadsWordsAndLinesAsTheStreamLibraryDoes) {
    struct Case {
        const char* input;
        std::vector<std::string> words;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}, {}},
        {" \t\r\n\v\f", {}, {" \t\r", "\v\f"}},
        {"  sn-abc.1 ignored\n", {"sn-abc.1", "ignored"}, {"  sn-abc.1 ignored"}},
        {"one\n\ntwo", {"one", "two"}, {"one", "", "two"}},
        {"\xff\x01 x", {"\xff\x01", "x"}, {"\xff\x01 x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        pc::StringIn words_in(c.input);
        std::vector<std::string> words;
        for (std::string w; pc::read_word(words_in, w);) words.push_back(w);
        EXPECT_EQ(words, c.words);
        pc::StringIn lines_in(c.input);
        std::vector<std::string> lines;
        for (std::string l; pc::read_line(lines_in, l);) lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(TextStream, WritesTextCharactersAndIntegersInDecimal) {
    pc::StringOut out;
    out << "size=" << unsigned{255} << ' ' << -32768 << ' ' << std::numeric_limits<uint64_t>::max()
        << ' ' << std::string("end") << pc::endl;
    EXPECT_EQ(out.str(), "size=255 -32768 18446744073709551615 end\n");
}

// What reached a stdio stream's file so far, its buffer left alone.
std::string on_disk(std::FILE* file) {
    char buf[64];
    const ssize_t n = pread(fileno(file), buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A message on standard error comes after the output line written before it, and a prompt
// is out before the answer is read, though standard output is buffered (a pipe, a file).
TEST(TextStream, ATiedStreamFlushesTheOneItIsTiedToFirst) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* keys = std::tmpfile();
    ASSERT_TRUE(out && err && keys);
    std::setvbuf(out, nullptr, _IOFBF, 4096);
    std::setvbuf(err, nullptr, _IONBF, 0);  // as stderr is
    std::fputs("y\n", keys);
    std::rewind(keys);

    pc::FileOut output(out);
    pc::FileOut errors(err, out);
    pc::FileIn input(keys, out);
    output << "Press Any key";
    EXPECT_EQ(on_disk(out), "");
    errors << "vnotebook: no more keys\n";
    EXPECT_EQ(on_disk(out), "Press Any key");
    EXPECT_EQ(on_disk(err), "vnotebook: no more keys\n");
    output << "Enter Serial: ";
    std::string word;
    EXPECT_TRUE(pc::read_word(input, word));
    EXPECT_EQ(word, "y");
    EXPECT_EQ(on_disk(out), "Press Any keyEnter Serial: ");
    for (std::FILE* f : {out, err, keys}) std::fclose(f);
}

}  // namespace
