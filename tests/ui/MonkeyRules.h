#pragma once
// The monkey's own reading of the sentence rules, kept apart from the program's: a text is
// compared without blanks at either end and with A to Z folded, and its words are the runs of
// the letters a to z. Written the plain way, so that the monkey does not judge the program by
// the program's own code.

#include <array>
#include <string>
#include <vector>

namespace monkey::rules {

using Four = std::array<std::string, 4>;

std::string Normalized(const std::string& text);
std::vector<std::string> Words(const std::string& text);
std::size_t WordCount(const std::string& text);
// The last longest word, a blank, and the last longest of the other words; "Click Me" for a
// text without a word.
std::string Hint(const std::string& text);
bool Same(const std::string& a, const std::string& b);
bool AnyTwoSame(const Four& texts);
// Five words or more in every row, and no two rows the same.
bool GoAccepts(const Four& texts);

} // namespace monkey::rules
