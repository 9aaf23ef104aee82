// Laws of the sentence rules checked over many generated texts. The generator
// has a fixed seed, so a failure reproduces; the message names the text.

#include "SentenceRules.h"

#include "EscapedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace mnemox {
namespace {

using test::Escaped;

// Makes the random texts of the tests. All choices come from one engine in call order, so one more
// or one fewer draw anywhere changes every later text of that test. The distribution is left to
// the standard library, so another library may give other texts for the same seed.
class TextGenerator {
public:
    explicit TextGenerator(std::uint32_t seed)
        : engine_(seed)
    {
    }

    // Gives 0 to n - 1. The n must be at least 1, since the distribution does not allow an empty
    // range; callers check for empty texts first.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

    // A text of 0 to 800 bytes; most are short, many hold many short words,
    // and a few have more words than an 8-bit count can hold.
    std::string Text()
    {
        // One text in twenty is dense. It has half as many words as bytes, 200 to 399, so it
        // passes 255 words from 512 bytes on.
        if (Below(20) == 0) {
            return Dense(400 + Below(400));
        }
        const int lengthKind = Below(10);
        // Half of these texts have up to 29 bytes, three in ten up to 119, and two in ten 200 to
        // 599.
        const int length = lengthKind < 5 ? Below(30) : lengthKind < 8 ? Below(120) : 200 + Below(400);
        const bool wordy = Below(3) == 0;
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += wordy && Below(3) != 0 ? Letter() : Byte();
        }
        return text;
    }

    // The same sentence as far as the rules go: some capitals changed and
    // outer blanks added or removed.
    std::string Variant(std::string_view text)
    {
        // Built from the normalized text, so the variant is only as good as NormalizeSentence; the
        // first test below checks that function by itself.
        std::string out(Below(3), ' ');
        const std::string core = NormalizeSentence(text);
        for (const char c : core) {
            // 0x20 is the distance from a small ASCII letter to its capital: 'a' (0x61) becomes
            // 'A' (0x41). Other bytes stay and use up no draw.
            out += c >= 'a' && c <= 'z' && Below(2) == 0 ? static_cast<char>(c - 0x20) : c;
        }
        out.append(Below(3), ' ');
        return out;
    }

    // A text with one byte of its normalized form changed, inserted or removed:
    // usually a different sentence, sometimes not (the laws decide either way).
    std::string Mutant(std::string_view text)
    {
        std::string out = Variant(text);
        // Always a valid index unless the text is empty, where only the insertion does anything.
        // It may fall on an outer blank: erasing that one leaves the sentence the same.
        const std::size_t at = out.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(out.size())));
        switch (Below(3)) {
        case 0:
            out.insert(at, 1, Byte());
            break;
        case 1:
            if (!out.empty()) {
                out.erase(at, 1);
            }
            break;
        default:
            if (!out.empty()) {
                out[at] = Byte();
            }
            break;
        }
        return out;
    }

private:
    // Other bytes and letters in turn: one word for every two bytes or so.
    std::string Dense(int length)
    {
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += i % 2 == 0 ? Separator() : Letter();
        }
        return text;
    }

    char Separator()
    {
        // Draws again while the byte is a letter. Byte gives a letter in one of three draws, so
        // this ends soon.
        char c = Byte();
        while ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = Byte();
        }
        return c;
    }

    char Letter()
    {
        const int i = Below(52);
        return static_cast<char>(i < 26 ? 'a' + i : 'A' + (i - 26));
    }

    char Byte()
    {
        using namespace std::string_view_literals;
        // The sv suffix takes the length from the literal, so the NUL and the bytes after it
        // belong to the list; a plain C string would end at the NUL.
        static constexpr std::string_view kOthers = " \t.,'-!?0123456789@[`{\0"
                                                    "\x80\xA0\xC3\xC9\xE9\xEF\xFF"sv;
        // Letters and blanks have two chances in six each, the listed bytes one, and any byte from
        // 0x80 to 0xFF one.
        switch (Below(6)) {
        case 0:
        case 1:
            return Letter();
        case 2:
        case 3:
            return ' ';
        case 4:
            return kOthers[static_cast<std::size_t>(Below(static_cast<int>(kOthers.size())))];
        default:
            return static_cast<char>(0x80 + Below(0x80));
        }
    }

    std::mt19937 engine_;
};

// Small letters are enough for normalized text. In other text a capital would wrongly end a word.
bool IsLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// The words of a normalized text, in text order.
std::vector<std::string> Words(std::string_view normalized)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : normalized) {
        if (IsLetter(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A word that runs to the end of the text has no byte after it to close it.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The caption by its law: the last of the longest words, a blank, and the
// last of the longest among all other words.
std::string ExpectedCaption(const std::vector<std::string>& words)
{
    // Uses words.size() for "none", both as the result and as the skip. The >= lets a later word
    // win a tie: of "aaa bbb ccc" it picks ccc, and with ccc skipped, bbb.
    const auto lastLongest = [&words](std::size_t skip) {
        std::size_t best = words.size();
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i != skip && (best == words.size() || words[i].size() >= words[best].size())) {
                best = i;
            }
        }
        return best;
    };
    const std::size_t first = lastLongest(words.size());
    // Skips by position and not by text, so "hello hello" gives both words. With a single word
    // there is no second, and the caption ends in the blank.
    const std::size_t second = lastLongest(first);
    std::string caption = first < words.size() ? words[first] : "";
    caption += ' ';
    if (second < words.size()) {
        caption += words[second];
    }
    // The cut counts the blank too: a first word of 255 bytes leaves no room for it.
    return caption.substr(0, 255);
}

constexpr int kTexts = 20000;

TEST(SentenceRulesPropertyTest, NormalizeSentenceIsIdempotentAndNeverLengthens)
{
    // Each test has its own seed, so its texts do not depend on which other tests run.
    TextGenerator gen(1);
    for (int n = 0; n < kTexts; ++n) {
        const std::string text = gen.Text();
        const std::string normalized = NormalizeSentence(text);
        // ASSERT stops at the first bad text, which keeps a broken rule from filling the log with
        // thousands of failures.
        ASSERT_EQ(NormalizeSentence(normalized), normalized) << Escaped(text);
        ASSERT_LE(normalized.size(), text.size()) << Escaped(text);
        ASSERT_TRUE(normalized.empty() || (normalized.front() != ' ' && normalized.back() != ' '))
            << Escaped(text);
        ASSERT_TRUE(std::none_of(normalized.begin(), normalized.end(),
                                 [](char c) { return c >= 'A' && c <= 'Z'; }))
            << Escaped(text);
    }
}

TEST(SentenceRulesPropertyTest, WordCountAndCaptionFollowTheWords)
{
    TextGenerator gen(2);
    // Without a text of more than 255 words the cap in CountWords would go untested and the test
    // would still pass.
    bool sawSaturation = false;
    for (int n = 0; n < kTexts; ++n) {
        const std::string text = gen.Text();
        const std::vector<std::string> words = Words(NormalizeSentence(text));
        sawSaturation = sawSaturation || words.size() > 255;
        ASSERT_EQ(CountWords(text), std::min<std::size_t>(words.size(), 255)) << Escaped(text);
        ASSERT_EQ(HintCaption(text), ExpectedCaption(words)) << Escaped(text);
    }
    EXPECT_TRUE(sawSaturation) << "the generator made no text of more than 255 words";
}

TEST(SentenceRulesPropertyTest, MatchIsSymmetricAndComparesNormalizedForms)
{
    TextGenerator gen(3);
    int matches = 0;
    for (int n = 0; n < kTexts; ++n) {
        const std::string a = gen.Text();
        const int kind = gen.Below(3);
        // A variant must match, a mutant may or may not, and a fresh text rarely does.
        const std::string b = kind == 0 ? gen.Variant(a) : kind == 1 ? gen.Mutant(a) : gen.Text();
        const bool match = SentencesMatch(a, b);
        ASSERT_EQ(SentencesMatch(b, a), match) << Escaped(a) << " vs " << Escaped(b);
        // The symmetry check alone would pass for a function that always gives the same answer;
        // this one ties the answer to the normalized forms.
        ASSERT_EQ(match, NormalizeSentence(a) == NormalizeSentence(b)) << Escaped(a) << " vs " << Escaped(b);
        matches += match ? 1 : 0;
    }
    // Guards the generator: both answers must be common, here 5001 to 14999 matches, or the laws
    // above would be checked on one side only.
    EXPECT_GT(matches, kTexts / 4);
    EXPECT_LT(matches, kTexts * 3 / 4);
}

TEST(SentenceRulesPropertyTest, DuplicatesExactlyWhenSomePairMatches)
{
    TextGenerator gen(4);
    int duplicates = 0;
    for (int n = 0; n < kTexts; ++n) {
        std::array<std::string, 4> rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int kind = gen.Below(4);
            // The first row has no earlier row to copy from, so it is always a fresh text.
            if (r == 0 || kind < 2) {
                rows[r] = gen.Text();
            } else {
                // Picks among the rows before r, which are already filled. It never refers to row
                // r itself, so the assignment below cannot change its own source.
                const std::string& other = rows[static_cast<std::size_t>(gen.Below(static_cast<int>(r)))];
                rows[r] = kind == 2 ? gen.Variant(other) : gen.Mutant(other);
            }
        }
        // The expected answer is the plain comparison of all six pairs, so HasDuplicateSentences
        // must agree with SentencesMatch.
        bool somePair = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                somePair = somePair || SentencesMatch(rows[i], rows[j]);
            }
        }
        ASSERT_EQ(HasDuplicateSentences(rows), somePair)
            << Escaped(rows[0]) << ", " << Escaped(rows[1]) << ", " << Escaped(rows[2]) << ", " << Escaped(rows[3]);
        duplicates += somePair ? 1 : 0;
    }
    // Again both answers must be common enough for the law to mean something: 2001 to 17999 of the
    // 20000.
    EXPECT_GT(duplicates, kTexts / 10);
    EXPECT_LT(duplicates, kTexts * 9 / 10);
}

}  // namespace
}  // namespace mnemox
