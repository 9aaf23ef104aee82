/*
 * Checks the sentence rules against fixed tables of texts and expected results. Normalizing strips
 * outer blanks and folds ASCII capitals, byte by byte, and the matching and duplicate cases rest
 * on that same form. Word counts and hint captions are checked together, since both come from the
 * runs of ASCII letters in a text. Texts are std::string throughout so that NUL bytes count, and
 * failures name them in escaped form.
 */
#include "SentenceRules.h"

#include "EscapedText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace mnemox {
namespace {

using test::Escaped;
using namespace std::string_literals;

// Appends the whole piece each time, so a two-byte character stays intact: 150 times "\xC3\x89" is
// 300 bytes.
std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Words separated by single blanks: "a a a ... a".
std::string SingleLetterWords(std::size_t words)
{
    // The first word stands before the loop, so the count must be at least 1. Three words give "a
    // a a".
    std::string out = "a";
    for (std::size_t i = 1; i < words; ++i) {
        out += " a";
    }
    return out;
}

// 150 accented capitals in UTF-8 (300 bytes, more than 255) between outer
// blanks, then a word: nothing may be cut.
const std::string kLongAccented = "  " + Repeat("\xC3\x89", 150) + "END  ";

TEST(SentenceRulesTest, NormalizeSentence)
{
    // Literals are split after some hex escapes because an escape takes in all hex digits that
    // follow: in "\xC9" "COLE" the C would otherwise belong to it. The s suffix keeps the bytes
    // after a NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"   ", ""},
        {" ", ""},
        {"  Hello  World  ", "hello  world"},
        {"\tHello", "\thello"},
        {"Hello\t ", "hello\t"},
        {"\xC9" "COLE", "\xC9" "cole"},            // 0xC9 is not folded
        {"\xC3\x89" "COLE", "\xC3\x89" "cole"},    // nor is UTF-8 É
        {"\xA0Hi\xA0", "\xA0hi\xA0"},              // no-break space is not a blank
        {"@AZ[`az{", "@az[`az{"},                  // only 0x41-0x5A fold
        {"0123456789.,'-!?", "0123456789.,'-!?"},
        {" A\0B "s, "a\0b"s},                      // NUL is an ordinary byte
        {"\0 "s, "\0"s},
        {"\xFF\x80", "\xFF\x80"},
        {kLongAccented, Repeat("\xC3\x89", 150) + "end"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(Escaped(text));
        EXPECT_EQ(NormalizeSentence(text), expected);
    }
}

// A word is a run of ASCII letters, and all other bytes split. The caption is the longest word and
// then the longest of the rest, the later one winning a tie.
TEST(SentenceRulesTest, CountWordsAndHintCaption)
{
    struct Case {
        std::string text;
        unsigned words;
        std::string caption;
    };
    const std::string a80 = Repeat("a", 80);
    const std::string a255 = Repeat("a", 255);
    const std::vector<Case> cases = {
        {"", 0, " "},
        {"    ", 0, " "},
        {"123 456", 0, " "},
        {"1", 0, " "},
        {"a", 1, "a "},
        {"A", 1, "a "},
        {"Stop!", 1, "stop "},
        {"don't stop", 3, "stop don"},
        {"well-known fact", 3, "known fact"},
        {"It's 5 o'clock", 4, "clock it"},
        {"caf\xE9 au lait", 3, "lait caf"},
        {"caf\xC3\xA9 au lait", 3, "lait caf"},
        {"na\xEFve", 2, "ve na"},
        {"R2-D2", 2, "d r"},
        {"I have 2 cats", 3, "cats have"},
        {"The quick brown fox jumps", 5, "jumps brown"},
        {"aaa bbb ccc", 3, "ccc bbb"},
        {"hello hello", 2, "hello hello"},
        {"elephant is", 2, "elephant is"},
        {"Elephants are a dog running", 5, "elephants running"},
        {"one two three four five.", 5, "three five"},
        {"  Tab\tSeparated  ", 2, "separated tab"},
        {"ab\0cd"s, 2, "cd ab"},
        {"@bc[de`fg{", 3, "fg de"},                // bytes around the letters split words
        {"x\xA0y\x80z\xFF", 3, "z y"},
        {a80, 1, a80 + " "},
        {a255, 1, a255},                          // the blank falls to the cut
        {a255 + "a", 1, a255},
        {SingleLetterWords(128), 128, "a a"},
        {SingleLetterWords(200), 200, "a a"},
        {SingleLetterWords(255), 255, "a a"},
        // More words than an 8-bit count holds: the count stays at 255 and
        // never wraps round (256 words would otherwise read as 0).
        {SingleLetterWords(256), 255, "a a"},
        {SingleLetterWords(300), 255, "a a"},
        {kLongAccented, 1, "end "},
        // The longest word lies past the first 255 bytes.
        {Repeat("\xC3\xA9", 130) + " Zebra is", 2, "zebra is"},
        // A caption longer than 255 bytes keeps its first 255.
        {Repeat("b", 200) + " " + Repeat("c", 200), 2, Repeat("c", 200) + " " + Repeat("b", 54)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escaped(c.text));
        EXPECT_EQ(CountWords(c.text), c.words);
        EXPECT_EQ(HintCaption(c.text), c.caption);
    }
}

TEST(SentenceRulesTest, UpdateHintCaptionsReplacesOnlyWordlessCaptions)
{
    // Rows without a letter get "Click Me", be they empty, blank, digits or accented bytes. The
    // others get their caption.
    EXPECT_EQ(UpdateHintCaptions({"The quick brown fox jumps", "", "hello", "  "}),
              (std::array<std::string, 4>{"jumps brown", "Click Me", "hello ", "Click Me"}));
    // The text "Click Me" is no special case: it has two words, so it becomes the caption "click
    // me".
    EXPECT_EQ(UpdateHintCaptions({"12 34", "\xC3\xA9\xC3\xA9", "Click Me", " a "}),
              (std::array<std::string, 4>{"Click Me", "Click Me", "click me", "a "}));
}

TEST(SentenceRulesTest, HasDuplicateSentences)
{
    // In the first case only the first and last rows match. In the last, the bytes after the NUL
    // decide: a\0b matches "A\0B " but not a\0c.
    const std::vector<std::pair<std::array<std::string, 4>, bool>> cases = {
        {{"Hello world", "one", "two", "  hello WORLD "}, true},
        {{"hello  world", "hello world", "one", "two"}, false},
        {{"", "  ", " ", ""}, true},
        {{"one", "two", "three", "four"}, false},
        {{"\xC9" "cole", "\xE9" "cole", "\tone", "one"}, false},
        {{"a\0b"s, "a\0c"s, "a", "A\0B "s}, true},
    };
    for (const auto& [rows, expected] : cases) {
        SCOPED_TRACE(Escaped(rows[0] + "|" + rows[1] + "|" + rows[2] + "|" + rows[3]));
        EXPECT_EQ(HasDuplicateSentences(rows), expected);
    }
}

TEST(SentenceRulesTest, HasDuplicateSentencesFindsEveryPair)
{
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) {
            // Made anew for each of the six pairs, so just the rows i and j match and a pair that
            // is not compared shows up as a failure.
            std::array<std::string, 4> rows = {"first row", "second row", "third row", "fourth row"};
            rows[j] = "  " + rows[i] + " ";
            // Index 2 is the first letter, after the two blanks added above. It must be a small
            // letter for the subtraction to give its capital: 'f' (0x66) becomes 'F' (0x46).
            rows[j][2] = static_cast<char>(rows[j][2] - 0x20);  // capital first letter
            SCOPED_TRACE("rows " + std::to_string(i + 1) + " and " + std::to_string(j + 1));
            EXPECT_TRUE(HasDuplicateSentences(rows));
        }
    }
}

TEST(SentenceRulesTest, SentencesMatch)
{
    // The last case first differs after 298 equal bytes, so a comparison that stopped at 255 would
    // call it a match.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"The cat sat on the mat", " the CAT sat on the mat ", true},
        {"the cat sat on the mat.", "the cat sat on the mat", false},
        {"the  cat", "the cat", false},
        {"\xC9" "cole", "\xE9" "cole", false},
        {"\xC9" "COLE", "\xC9" "cole", true},
        {"", "  ", true},
        {"\tabc", "abc", false},
        {"\xA0" "abc", "abc", false},
        {"abc\0"s, "abc", false},
        {"ABC\0 "s, " abc\0"s, true},
        {kLongAccented, Repeat("\xC3\x89", 150) + "end", true},
        {kLongAccented, Repeat("\xC3\x89", 149) + "end", false},
    };
    for (const auto& [answer, expected, match] : cases) {
        SCOPED_TRACE(Escaped(answer) + " vs " + Escaped(expected));
        EXPECT_EQ(SentencesMatch(answer, expected), match);
        // The same pair the other way round, since a match must not depend on which text is the
        // answer.
        EXPECT_EQ(SentencesMatch(expected, answer), match);
    }
}

}  // namespace
}  // namespace mnemox
