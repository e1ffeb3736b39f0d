// Classification of the command line into command, type, unit and text.
#include "kaldor/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds word lists to the command-line parser and checks what it makes of them, without running a
// command. A helper builds an argument vector as main would receive it and copies the parser's
// result, its three selections and the remaining text into a plain struct, so that nothing refers
// to the parser's memory afterwards.
struct Parsed {
    int result;
    uint16_t command, type, unit;
    std::string text;
};

// The arguments are taken by value because argv needs writable characters; args and name must
// outlive the parse call. A program name goes in front, so an empty list gives an argument count
// of 1, for which parse returns 1.
Parsed parse(std::vector<std::string> args) {
    pc::Memory memory;
    kaldor::DataSegment data(memory);
    kaldor::Buffer text(data);
    kaldor::TokenParser parser(text);
    std::vector<char*> argv;
    std::string name = "kaldor";
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    int result = parser.parse(static_cast<int>(argv.size()), argv.data());
    return {result, parser.command(), parser.type(), parser.unit(), text.text()};
}

// The position in the list is the expected numeric value, so the order of both lists must match
// the parser's constants.
TEST(Tokens, EveryTokenSelectsItsValueInAnyCase) {
    const std::vector<std::string> commands = {"read",   "WRITE",    "Check",
                                               "modify", "GeNeRaTe", "reboot"};
    for (uint16_t i = 0; i < commands.size(); ++i) {
        Parsed p = parse({commands[i]});
        EXPECT_EQ(p.command, i) << commands[i];
    }
    const std::vector<std::string> types = {"serial", "asset", "model", "id",     "sku",
                                            "mbsn",   "tpm",   "vpro",  "chanid", "wallpaper"};
    for (uint16_t i = 0; i < types.size(); ++i) {
        Parsed p = parse({"read", types[i]});
        EXPECT_EQ(p.type, i) << types[i];
        EXPECT_EQ(p.text, "");
    }
    EXPECT_EQ(parse({"system"}).unit, 0);
}

TEST(Tokens, DefaultsLaterTokensAndTheLastUnmatchedWord) {
    Parsed none = parse({});
    EXPECT_EQ(none.result, 1);

    Parsed hello = parse({"hello"});
    EXPECT_EQ(hello.result, 0);
    EXPECT_EQ(hello.command, kaldor::kRead);
    EXPECT_EQ(hello.type, kaldor::kSerial);
    EXPECT_EQ(hello.text, "hello");

    // A later command replaces an earlier one, here read after write. The text is empty because
    // all three words matched a token.
    Parsed later = parse({"write", "model", "read"});
    EXPECT_EQ(later.command, kaldor::kRead);
    EXPECT_EQ(later.type, kaldor::kModel);
    EXPECT_EQ(later.text, "");

    Parsed order = parse({"first", "asset", "second", "modify"});
    EXPECT_EQ(order.command, kaldor::kModify);
    EXPECT_EQ(order.type, kaldor::kAsset);
    EXPECT_EQ(order.text, "second");

    EXPECT_EQ(parse({"readx", "seria"}).text, "seria") << "tokens match whole words only";
}

TEST(Tokens, TextIsCutToTheBuffer) {
    // Of 700 characters the first 639 are kept and the other 61 dropped.
    Parsed p = parse({"write", "model", std::string(700, 'M')});
    EXPECT_EQ(p.text, std::string(639, 'M'));
}

TEST(Tokens, OnlyAsciiLettersFold) {
    EXPECT_TRUE(kaldor::same_token("wallpaper", "WALLPAPER"));
    // The literal is split because a and d are hex digits and would otherwise become part of the
    // \x escape.
    EXPECT_FALSE(
        kaldor::same_token("r\xC9"
                           "ad",
                           "READ"));
    // These two brackets differ by 20h, just as a letter's two cases do, so folding by that bit
    // without a range test would match them.
    EXPECT_FALSE(kaldor::same_token("[ead", "{EAD"));
    EXPECT_EQ(kaldor::command_token(kaldor::kGenerate), "GENERATE");
}

}  // namespace
