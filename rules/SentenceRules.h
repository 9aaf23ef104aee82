#pragma once

// Rules on the text of a sentence: normalization, words, word count, hint
// captions, the duplicate test and the answer test.
//
// Texts are byte strings. Only ASCII bytes have a meaning of their own: a blank
// is the byte 0x20 alone, capitals are A to Z (0x41-0x5A), word letters are a to
// z in the normalized text. Every other byte, NUL and 0x80-0xFF included, is
// kept as it is and separates words, so UTF-8 and single-byte code pages both
// work. None of the functions changes the text it is given.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mnemox {

// The text without blanks at either end, with A to Z folded to a to z. Inner
// blanks and every other byte stay as they are.
std::string NormalizeSentence(std::string_view text);

// Number of words (maximal runs of a to z) in the normalized text. Saturates at
// 255: a long text cannot wrap the count round to a small number.
std::uint8_t CountWords(std::string_view text);

// Longest word, one blank, second-longest word, taken from the normalized text.
// Among words of equal length the later one wins. A text without words gives a
// single blank. The caption is cut to its first 255 bytes.
std::string HintCaption(std::string_view text);

// The hint captions of the four rows; a caption that is exactly one blank (its
// sentence has no word) becomes "Click Me".
std::array<std::string, 4> UpdateHintCaptions(const std::array<std::string, 4>& sentences);

// True when two different rows have equal normalized texts.
bool HasDuplicateSentences(const std::array<std::string, 4>& sentences);

// True when answer and expected are equal once normalized.
bool SentencesMatch(std::string_view answer, std::string_view expected);

}  // namespace mnemox
