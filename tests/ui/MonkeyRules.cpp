/*
 * Every check here rests on Normalized, directly or through Words, so hints, word counts and
 * comparisons share the same trimming and case folding.
 */
#include "MonkeyRules.h"

namespace monkey::rules {

std::string Normalized(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // A non-blank exists by now, so the last one is found too and the length is at least 1.
    std::string kept = text.substr(first, text.find_last_not_of(' ') - first + 1);
    for (char& c : kept) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    return kept;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The added blank ends a word that runs to the end of the text; "Don't" gives "don" and "t".
    for (char c : Normalized(text) + ' ') {
        if (c >= 'a' && c <= 'z') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::size_t WordCount(const std::string& text) { return Words(text).size(); }

std::string Hint(const std::string& text)
{
    const std::vector<std::string> words = Words(text);
    if (words.empty())
        return "Click Me";
    // The last of the longest words, then the last of the longest among the rest.
    auto lastLongest = [&words](std::size_t skip) {
        std::size_t best = words.size();
        for (std::size_t i = 0; i < words.size(); ++i) {
            // words.size() means none found yet; >= lets a later word win a tie, so "one two six"
            // hints "six two".
            if (i != skip && (best == words.size() || words[i].size() >= words[best].size()))
                best = i;
        }
        return best;
    };
    const std::size_t longest = lastLongest(words.size());
    const std::size_t second = lastLongest(longest);
    // A single word leaves second at words.size(), and the hint keeps its trailing blank: "hello
    // ".
    return words[longest] + ' ' + (second < words.size() ? words[second] : std::string());
}

// Inner blanks and punctuation still count: "a b" and "a b." differ, though their words are equal.
bool Same(const std::string& a, const std::string& b) { return Normalized(a) == Normalized(b); }

bool AnyTwoSame(const Four& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (Same(texts[i], texts[j]))
                return true;
        }
    }
    return false;
}

bool GoAccepts(const Four& texts)
{
    for (const std::string& text : texts) {
        if (WordCount(text) < 5)
            return false;
    }
    return !AnyTwoSame(texts);
}

} // namespace monkey::rules
