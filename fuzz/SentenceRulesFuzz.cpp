// Fuzz target for the sentence text rules. Every input is checked against the
// laws the rules promise, computed here from first principles, never against
// stored outputs.
//
// Input layout: the first byte is a separator; the rest is cut at its first
// three occurrences into four row texts (missing rows are empty, the fourth row
// keeps any later separators). The whole input, separator included, is also
// checked as one text, so every byte value reaches every single-text rule.

#include "FuzzCheck.h"
#include "SentenceRules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mnemox::fuzz::Escaped;
using mnemox::fuzz::Fail;
using mnemox::fuzz::Input;

using Rows = std::array<std::string, 4>;

// Takes the byte 0x20 alone as a blank, so a tab or newline at an end of a text has to survive
// normalization.
bool IsBlank(char c)
{
    return c == ' ';
}

// Tests a fixed byte range rather than calling isupper, so the locale has no say and bytes from
// 0x80 up are never capitals.
bool IsCapital(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z';
}

// Capitals fail this test, so texts must be folded before they are cut into words: unfolded, "aBc"
// would give "a" and "c" instead of "abc".
bool IsWordLetter(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z';
}

// Outer blanks removed, A to Z folded, every other byte kept.
std::string ExpectedNormalized(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    // Empty and all-blank texts both end here with an empty result; past this point at least one
    // non-blank byte exists, so the search for the last one cannot fail.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    std::string out(text.substr(first, last - first + 1));
    for (char& c : out) {
        if (IsCapital(c)) {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The maximal runs of a to z, in text order.
std::vector<std::string_view> Words(std::string_view normalized)
{
    // The views point into the caller's text, which must outlive them. No view is ever empty,
    // because a run starts only on a letter.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < normalized.size()) {
        if (!IsWordLetter(normalized[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < normalized.size() && IsWordLetter(normalized[i])) {
            ++i;
        }
        words.push_back(normalized.substr(start, i - start));
    }
    return words;
}

// Index of the last word of greatest length, skipping index `skip`; npos when
// there is none.
std::size_t LastLongest(const std::vector<std::string_view>& words, std::size_t skip)
{
    std::size_t best = std::string_view::npos;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Passing npos as `skip` excludes nothing, since no index reaches that value.
        if (i == skip) {
            continue;
        }
        // The >= lets a later word win a tie: for "ab cd" the best index goes from 0 to 1.
        if (best == std::string_view::npos || words[i].size() >= words[best].size()) {
            best = i;
        }
    }
    return best;
}

// Builds the caption by picking indexes from a finished word list, a different route from the
// single pass in HintCaption, so the two can check each other. For "ab cde fg" it picks "cde",
// then "fg", which beats "ab" by coming later, and gives "cde fg".
std::string ExpectedCaption(std::string_view text)
{
    const std::string normalized = ExpectedNormalized(text);
    const auto words = Words(normalized);
    const std::size_t longest = LastLongest(words, std::string_view::npos);
    // Skipping by index, not by text, lets a repeated word fill both places: "ab ab" gives the
    // caption "ab ab". Without words both indexes are npos and only the blank remains.
    const std::size_t second = LastLongest(words, longest);
    std::string caption;
    if (longest != std::string_view::npos) {
        caption.append(words[longest]);
    }
    caption.push_back(' ');
    if (second != std::string_view::npos) {
        caption.append(words[second]);
    }
    // Words of 200 and 100 letters make 301 bytes, of which the cut keeps the first word, the
    // blank and 54 letters of the second.
    if (caption.size() > 255) {
        caption.resize(255);
    }
    return caption;
}

unsigned ExpectedCount(std::string_view text)
{
    const std::string normalized = ExpectedNormalized(text);
    // The minimum is taken in size_t before narrowing, so 300 words give 255.
    return static_cast<unsigned>(std::min<std::size_t>(255, Words(normalized).size()));
}

// The same sentence as far as the rules can tell: a to z raised to capitals,
// blanks added at both ends.
std::string Disguised(std::string_view text)
{
    std::string out = "  ";
    for (const char c : text) {
        // Only a to z are raised; changing any other byte could alter the normalized text. "ab C"
        // becomes "  AB C ", which still normalizes to "ab c".
        out.push_back(IsWordLetter(c) ? static_cast<char>(c - 'a' + 'A') : c);
    }
    out.push_back(' ');
    return out;
}

std::string Detail(std::string_view what, std::string_view got, std::string_view expected)
{
    std::string s(what);
    s += ": got ";
    s += Escaped(got);
    s += ", expected ";
    s += Escaped(expected);
    return s;
}

std::string RowsText(const Rows& rows)
{
    std::string s = "rows";
    for (const auto& row : rows) {
        s += ' ';
        s += Escaped(row);
    }
    return s;
}

// Runs every single-text rule on one text. The count and caption, once confirmed against the
// expected values, serve again as the reference for the disguised text. The first broken law ends
// the process, so later checks may rely on earlier ones.
void CheckText(const Input& in, std::string_view text)
{
    // An owning copy is needed because `text` is only a view: a write through it would change both
    // sides of a view comparison.
    const std::string kept(text);
    const std::string normalized = mnemox::NormalizeSentence(text);
    const std::string expected = ExpectedNormalized(text);
    if (normalized != expected) {
        Fail(in, "NormalizeSentence removes exactly the outer blanks and folds exactly A-Z",
             Detail(Escaped(text), normalized, expected));
    }
    // This and the next checks need no expected text, so they would also catch a mistake that
    // ExpectedNormalized shared with the rule.
    if (normalized.size() > text.size()) {
        Fail(in, "NormalizeSentence never lengthens", Escaped(text));
    }
    if (!normalized.empty() && (IsBlank(normalized.front()) || IsBlank(normalized.back()))) {
        Fail(in, "NormalizeSentence leaves no blank at either end", Escaped(normalized));
    }
    if (std::any_of(normalized.begin(), normalized.end(), IsCapital)) {
        Fail(in, "NormalizeSentence leaves no capital A-Z", Escaped(normalized));
    }
    if (const std::string twice = mnemox::NormalizeSentence(normalized); twice != normalized) {
        Fail(in, "NormalizeSentence is idempotent", Detail(Escaped(text), twice, normalized));
    }

    const unsigned count = mnemox::CountWords(text);
    const unsigned expectedCount = ExpectedCount(text);
    if (count != expectedCount) {
        Fail(in, "CountWords is min(255, number of a-z runs of the normalized text)",
             Escaped(text) + ": got " + std::to_string(count) + ", expected " +
                 std::to_string(expectedCount));
    }

    const std::string caption = mnemox::HintCaption(text);
    const std::string expectedCaption = ExpectedCaption(text);
    if (caption != expectedCaption) {
        Fail(in,
             "HintCaption is the last longest word, a blank and the last longest of the other "
             "words, cut to 255 bytes",
             Detail(Escaped(text), caption, expectedCaption));
    }

    // Capitals and outer blanks make no difference to any rule.
    const std::string disguised = Disguised(text);
    if (!mnemox::SentencesMatch(text, disguised)) {
        Fail(in, "capitals and outer blanks do not count for SentencesMatch",
             Escaped(text) + " against " + Escaped(disguised));
    }
    if (mnemox::CountWords(disguised) != count) {
        Fail(in, "capitals and outer blanks do not count for CountWords", Escaped(disguised));
    }
    if (mnemox::HintCaption(disguised) != caption) {
        Fail(in, "capitals and outer blanks do not count for HintCaption", Escaped(disguised));
    }

    if (text != kept) {
        Fail(in, "the rules do not change the text they are given", Escaped(kept));
    }
}

// Checks the rules that take several rows. The expected values come from HintCaption and
// SentencesMatch, the former already checked on each row by CheckText, the latter checked here
// before its results are used.
void CheckRows(const Input& in, const Rows& rows)
{
    const Rows kept = rows;

    const Rows captions = mnemox::UpdateHintCaptions(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string caption = mnemox::HintCaption(rows[i]);
        // Only a text without words gives a lone blank, since with a word the caption starts with
        // a letter.
        const std::string expected = caption == " " ? std::string("Click Me") : caption;
        if (captions[i] != expected) {
            Fail(in, "UpdateHintCaptions is HintCaption per row, a lone blank becoming \"Click Me\"",
                 RowsText(rows) + "; row " + std::to_string(i + 1) + ": " +
                     Detail("caption", captions[i], expected));
        }
    }

    Rows normalized;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        normalized[i] = ExpectedNormalized(rows[i]);
    }
    bool anyPair = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Starting at j = i also compares each row with itself, which must match even when the row
        // is empty.
        for (std::size_t j = i; j < rows.size(); ++j) {
            const bool match = mnemox::SentencesMatch(rows[i], rows[j]);
            const bool expected = normalized[i] == normalized[j];
            if (match != expected) {
                Fail(in, "SentencesMatch is equality of the normalized texts",
                     Escaped(rows[i]) + " against " + Escaped(rows[j]) +
                         (match ? ": true" : ": false"));
            }
            if (match != mnemox::SentencesMatch(rows[j], rows[i])) {
                Fail(in, "SentencesMatch does not depend on the order of its arguments",
                     Escaped(rows[i]) + " against " + Escaped(rows[j]));
            }
            // A row's match with itself is no duplicate, so only pairs of different rows count.
            // Two empty or all-blank rows do count, as both normalize to an empty text.
            if (i < j && match) {
                anyPair = true;
            }
        }
    }
    if (mnemox::HasDuplicateSentences(rows) != anyPair) {
        Fail(in, "HasDuplicateSentences is true exactly when two different rows match",
             RowsText(rows) + (anyPair ? ": expected true" : ": expected false"));
    }

    // Any two rows count, not only neighbours.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            Rows twin = rows;
            // Row j becomes a disguised copy of row i, so a duplicate is certain whatever the
            // other rows hold. The loops reach all six pairs, such as rows 1 and 4, even when the
            // fuzz input has no equal rows.
            twin[j] = Disguised(rows[i]);
            if (!mnemox::HasDuplicateSentences(twin)) {
                Fail(in, "HasDuplicateSentences finds rows that differ only in capitals and "
                         "outer blanks",
                     RowsText(twin));
            }
        }
    }

    if (rows != kept) {
        Fail(in, "the rules do not change the texts they are given", RowsText(kept));
    }
}

}  // namespace

// libFuzzer calls this once per input. It cuts the input into rows, checks the single texts first
// and then the rows together; a broken law aborts inside Fail, so reaching the return means that
// all laws held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input in{data, size};
    const std::string_view bytes = in.Bytes();

    // An empty input has no separator byte and leaves all four rows empty, which are still
    // checked.
    Rows rows;
    if (!bytes.empty()) {
        const char separator = bytes.front();
        std::string_view rest = bytes.substr(1);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // The last row never looks for a separator and so takes all that is left: ",a,b,c,d,e"
            // gives "a", "b", "c" and "d,e".
            const auto cut = row + 1 < rows.size() ? rest.find(separator) : std::string_view::npos;
            rows[row] = std::string(rest.substr(0, cut));
            if (cut == std::string_view::npos) {
                break;
            }
            // `cut` is the index of a byte that exists, so cut + 1 is at most the size and substr
            // cannot throw; a trailing separator just leaves an empty next row.
            rest = rest.substr(cut + 1);
        }
    }

    CheckText(in, bytes);
    for (const auto& row : rows) {
        CheckText(in, row);
    }
    CheckRows(in, rows);
    return 0;
}
