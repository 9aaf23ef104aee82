/*
 * Every rule here starts from NormalizeSentence, so capitals and outer blanks cannot affect a
 * count, a caption or a comparison. Counting and captions then scan the normalized bytes once,
 * with a flag telling whether the previous byte was a letter, while the two comparison rules test
 * whole normalized texts for equality. No state is kept between calls, so they may come in any
 * order.
 */
#include "SentenceRules.h"

#include <cstddef>

namespace mnemox {

namespace {

constexpr std::size_t kCaptionCapacity = 255;
constexpr unsigned kMaxWordCount = 255;

constexpr bool IsBlank(char c)
{
    return c == ' ';
}

// Bytes are compared as unsigned values so that bytes from 0x80 up never look
// like ASCII, whatever the signedness of char.
constexpr bool IsCapital(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x41 && b <= 0x5A;
}

constexpr bool IsWordLetter(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x61 && b <= 0x7A;
}

// Keeps the two best words seen so far and expects words in text order. For "ab cde fg", "cde"
// pushes "ab" down to second, then "fg" replaces "ab" on a tie.
void RankWord(std::string_view word, std::string_view& longest, std::string_view& second)
{
    // Both tests accept equal lengths, so a later word displaces an earlier one.
    if (word.size() >= longest.size()) {
        // The old longest word must move down before it is overwritten.
        second = longest;
        longest = word;
    } else if (word.size() >= second.size()) {
        second = word;
    }
}

}  // namespace

std::string NormalizeSentence(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) {
        ++first;
    }
    std::size_t last = text.size();
    // The bound `last > first` stops an all-blank text at once, giving an empty result.
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }

    std::string result(text.substr(first, last - first));
    for (char& c : result) {
        if (IsCapital(c)) {
            c = static_cast<char>(static_cast<unsigned char>(c) + 0x20);
        }
    }
    return result;
}

std::uint8_t CountWords(std::string_view text)
{
    const std::string normalized = NormalizeSentence(text);
    unsigned count = 0;
    bool inWord = false;
    for (const char c : normalized) {
        const bool letter = IsWordLetter(c);
        // Counts a word at its first letter. Stopping at 255 makes the narrowing below lossless.
        if (letter && !inWord && count < kMaxWordCount) {
            ++count;
        }
        inWord = letter;
    }
    return static_cast<std::uint8_t>(count);
}

std::string HintCaption(std::string_view text)
{
    const std::string normalized = NormalizeSentence(text);
    // The ranked words are views into `normalized`, which must stay alive and unchanged until the
    // caption is built.
    const std::string_view all(normalized);

    std::string_view longest;
    std::string_view second;
    std::size_t wordStart = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool letter = IsWordLetter(all[i]);
        if (letter && !inWord) {
            wordStart = i;
        } else if (!letter && inWord) {
            RankWord(all.substr(wordStart, i - wordStart), longest, second);
        }
        inWord = letter;
    }
    // A word that runs to the end of the text has no following byte to close it, so it is ranked
    // here.
    if (inWord) {
        RankWord(all.substr(wordStart), longest, second);
    }

    std::string caption;
    caption.reserve(longest.size() + 1 + second.size());
    caption.append(longest);
    caption.push_back(' ');
    caption.append(second);
    if (caption.size() > kCaptionCapacity) {
        caption.resize(kCaptionCapacity);
    }
    return caption;
}

std::array<std::string, 4> UpdateHintCaptions(const std::array<std::string, 4>& sentences)
{
    std::array<std::string, 4> captions;
    for (std::size_t row = 0; row < sentences.size(); ++row) {
        captions[row] = HintCaption(sentences[row]);
        if (captions[row] == " ") {
            captions[row] = "Click Me";
        }
    }
    return captions;
}

bool HasDuplicateSentences(const std::array<std::string, 4>& sentences)
{
    // Normalizing each row once up front spares repeating it for each of the six pairs. Two rows
    // without text count as duplicates.
    std::array<std::string, 4> normalized;
    for (std::size_t row = 0; row < sentences.size(); ++row) {
        normalized[row] = NormalizeSentence(sentences[row]);
    }
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        for (std::size_t j = i + 1; j < normalized.size(); ++j) {
            if (normalized[i] == normalized[j]) {
                return true;
            }
        }
    }
    return false;
}

bool SentencesMatch(std::string_view answer, std::string_view expected)
{
    return NormalizeSentence(answer) == NormalizeSentence(expected);
}

}  // namespace mnemox
