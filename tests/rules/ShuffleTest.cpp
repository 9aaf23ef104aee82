/*
 * Checks ShuffleSentences with scripted draws, where the exact result is known, and with
 * StandardRandomSource, where only laws can be checked. A script holds one draw for the number of
 * passes and then six draws for each pass, and the shuffle must use all of it and no more.
 * Sentences and hints are shuffled in place and must move together. The result must differ from
 * the start by position, even where the texts are equal.
 */
#include "Shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mnemox {
namespace {

using Texts = std::array<std::string, 4>;

// Gives the scripted draws in order and records the n of every call. A draw
// beyond the script fails the test and throws, so a shuffle that would run on
// cannot hang the test.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws)
        : draws_(std::move(draws))
    {
    }

    int Random(int n) override
    {
        // Recorded before the check, so the size is the number of this draw counted from 1, and a
        // draw beyond the script is counted too.
        requested_.push_back(n);
        if (requested_.size() > draws_.size()) {
            ADD_FAILURE() << "drawn more than the " << draws_.size() << " scripted draws";
            throw std::runtime_error("script exhausted");
        }
        const int value = draws_[requested_.size() - 1];
        EXPECT_GE(value, 0);
        // A script value out of range is a mistake in the test itself. It is reported, but the
        // value is still handed on.
        EXPECT_LT(value, n) << "the script does not fit draw " << requested_.size();
        return value;
    }

    const std::vector<int>& Requested() const { return requested_; }

    // 20 for the first draw, 2 for all others: what a call must request.
    static std::vector<int> ExpectedRequests(std::size_t count)
    {
        // For 67 draws this is one 20 and then 66 times 2. Comparing it with Requested checks the
        // number of draws as well as their ranges.
        std::vector<int> expected(count, 2);
        if (count > 0) {
            expected[0] = 20;
        }
        return expected;
    }

private:
    std::vector<int> draws_;
    std::vector<int> requested_;
};

// A draw of 1 leaves a pair as it is and 0 swaps it. The six draws stand for the pairs (1,2),
// (2,3), (3,4), then (1,2), (2,3), then (1,2).
constexpr std::array<int, 6> kNoSwap = {1, 1, 1, 1, 1, 1};

// A script: the pass target, then the given passes.
std::vector<int> Script(int passTarget, const std::vector<std::array<int, 6>>& passes)
{
    // The target must be 10 to 29, because the draw for it is 0 to 19: a target of 10 is scripted
    // as 0, one of 29 as 19.
    std::vector<int> draws = {passTarget - 10};
    for (const auto& pass : passes) {
        draws.insert(draws.end(), pass.begin(), pass.end());
    }
    return draws;
}

// One given pass, then passes without swaps up to a target of 10.
std::vector<int> FirstPassThenStill(const std::array<int, 6>& first)
{
    // Ten passes of six draws and the target make 61 draws. The first pass must change the order,
    // or the shuffle would want an eleventh.
    std::vector<std::array<int, 6>> passes(10, kNoSwap);
    passes[0] = first;
    return Script(10, passes);
}

const Texts kSentences = {"s1", "s2", "s3", "s4"};
const Texts kHints = {"h1", "h2", "h3", "h4"};

// A prefix letter and a number or suffix, as in "s1" or "h1".
std::string Named(char prefix, std::string_view rest)
{
    std::string name(1, prefix);
    name += rest;
    return name;
}

// Sentences "s1" to "s4" in the given order, with their hints beside them.
struct Arrangement {
    Texts sentences;
    Texts hints;
};

// Numbers count from 1, as in the texts: {2, 1, 3, 4} gives s2, s1, s3, s4 with h2, h1, h3, h4.
Arrangement Order(std::array<int, 4> numbers)
{
    Arrangement a;
    for (std::size_t p = 0; p < 4; ++p) {
        a.sentences[p] = Named('s', std::to_string(numbers[p]));
        a.hints[p] = Named('h', std::to_string(numbers[p]));
    }
    return a;
}

TEST(ShuffleTest, ScriptedDraws)
{
    struct Case {
        const char* name;
        std::vector<int> draws;
        std::array<int, 4> result;
    };
    // The first pass swaps the first two and the tenth swaps them back, so the order at the target
    // is the starting one. The eleventh pass changes nothing and the twelfth swaps the middle
    // pair, which ends the call after 73 draws.
    std::vector<std::array<int, 6>> backAndForth(10, kNoSwap);
    backAndForth[0] = {0, 1, 1, 1, 1, 1};
    backAndForth[9] = {0, 1, 1, 1, 1, 1};
    backAndForth.push_back(kNoSwap);
    backAndForth.push_back({1, 0, 1, 1, 1, 1});

    // Only the last of the 29 passes swaps, so a shuffle that stopped earlier would give the wrong
    // order and leave draws unused.
    std::vector<std::array<int, 6>> longest(29, kNoSwap);
    longest[28] = {1, 1, 0, 1, 1, 1};

    // In the first case {0, 0, 0, 1, 1, 1} swaps all three pairs of the first round: 1234 becomes
    // 2134, 2314 and then 2341.
    const std::vector<Case> cases = {
        {"first travels to the end", FirstPassThenStill({0, 0, 0, 1, 1, 1}), {2, 3, 4, 1}},
        {"all swaps reverse", FirstPassThenStill({0, 0, 0, 0, 0, 0}), {4, 3, 2, 1}},
        {"swap of 3 and 4 stops", FirstPassThenStill({1, 1, 0, 1, 1, 1}), {1, 2, 4, 3}},
        {"pair (2,3) of the second round", FirstPassThenStill({1, 1, 1, 1, 0, 1}), {1, 3, 2, 4}},
        {"last draw of a pass", FirstPassThenStill({1, 1, 1, 1, 1, 0}), {2, 1, 3, 4}},
        {"still passes, then an eleventh",
         [] {
             auto draws = Script(10, std::vector<std::array<int, 6>>(10, kNoSwap));
             draws.insert(draws.end(), {0, 1, 1, 1, 1, 1});
             return draws;
         }(),
         {2, 1, 3, 4}},
        {"back to the start by the target, then one at a time", Script(10, backAndForth), {1, 3, 2, 4}},
        {"target 29", Script(29, longest), {1, 2, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texts sentences = kSentences;
        Texts hints = kHints;
        ScriptedRandom random(c.draws);
        ShuffleSentences(sentences, hints, random);
        const Arrangement expected = Order(c.result);
        EXPECT_EQ(sentences, expected.sentences);
        EXPECT_EQ(hints, expected.hints);
        // The script running out would throw; this also catches a shuffle that ends too early.
        EXPECT_EQ(random.Requested(), ScriptedRandom::ExpectedRequests(c.draws.size()));
    }
}

TEST(ShuffleTest, EleventhPassMakesSixtySevenDraws)
{
    auto draws = Script(10, std::vector<std::array<int, 6>>(10, kNoSwap));
    draws.insert(draws.end(), {0, 1, 1, 1, 1, 1});
    // One draw for the target and eleven passes of six: 1 + 66 = 67.
    ASSERT_EQ(draws.size(), 67u);
    Texts sentences = kSentences;
    Texts hints = kHints;
    ScriptedRandom random(draws);
    ShuffleSentences(sentences, hints, random);
    EXPECT_EQ(random.Requested().size(), 67u);
    EXPECT_EQ(sentences, Order({2, 1, 3, 4}).sentences);
}

TEST(ShuffleTest, TextsDifferingOnlyInCapitalsAndBlanksAreDifferent)
{
    // All four are the same sentence once normalized. If the shuffle compared them that way it
    // would see no change after the swap and draw past the script.
    Texts sentences = {"Hello", "hello", " hello", "HELLO"};
    Texts hints = kHints;
    ScriptedRandom random(FirstPassThenStill({1, 1, 0, 1, 1, 1}));
    ShuffleSentences(sentences, hints, random);
    EXPECT_EQ(sentences, (Texts{"Hello", "hello", "HELLO", " hello"}));
    EXPECT_EQ(hints, (Texts{"h1", "h2", "h4", "h3"}));
    EXPECT_EQ(random.Requested().size(), 61u);
}

TEST(ShuffleTest, EqualSentencesEnd)
{
    // Four equal texts: no arrangement of them looks different, yet the call
    // ends once the positions have been rearranged, and the hints move.
    Texts sentences = {"same", "same", "same", "same"};
    Texts hints = kHints;
    ScriptedRandom random(FirstPassThenStill({0, 1, 1, 1, 1, 1}));
    ShuffleSentences(sentences, hints, random);
    EXPECT_EQ(sentences, (Texts{"same", "same", "same", "same"}));
    // The hints are the only sign that the first two rows changed places.
    EXPECT_EQ(hints, (Texts{"h2", "h1", "h3", "h4"}));
    EXPECT_EQ(random.Requested().size(), 61u);

    StandardRandomSource source;
    for (int n = 0; n < 200; ++n) {
        Texts equal = {"same", "same", "other", "same"};
        Texts labels = kHints;
        ShuffleSentences(equal, labels, source);
        Texts sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, kHints);
        // Swapping equal sentences leaves the texts looking the same, so the labels must show that
        // the positions changed.
        ASSERT_NE(labels, kHints);
        for (std::size_t p = 0; p < 4; ++p) {
            // The text "other" starts beside h3 and must still be there, wherever both went.
            ASSERT_EQ(equal[p], labels[p] == "h3" ? "other" : "same");
        }
    }
}

TEST(ShuffleTest, StandardSourceAlwaysGivesAnotherArrangement)
{
    StandardRandomSource source;
    // Four rows have 24 orders and the starting one is ruled out, which leaves 23. With 5000 runs
    // that is some 217 for each on average.
    std::set<Texts> seen;
    for (int n = 0; n < 5000; ++n) {
        Texts sentences = kSentences;
        Texts hints = kHints;
        ShuffleSentences(sentences, hints, source);
        ASSERT_NE(sentences, kSentences);
        Texts sorted = sentences;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the rows must be the four originals: none lost and none doubled.
        ASSERT_EQ(sorted, kSentences);
        for (std::size_t p = 0; p < 4; ++p) {
            // Takes the number after the letter, so "s3" must have "h3" beside it.
            ASSERT_EQ(hints[p], Named('h', std::string_view(sentences[p]).substr(1)));
        }
        seen.insert(sentences);
    }
    // Every one of the 23 other arrangements turns up.
    EXPECT_EQ(seen.size(), 23u);
}

TEST(ShuffleTest, StandardSourceStaysInRange)
{
    StandardRandomSource source;
    // The shuffle asks for 2 and 20; with 1 the only possible value is 0.
    for (const int n : {1, 2, 20}) {
        std::vector<int> hits(static_cast<std::size_t>(n), 0);
        // On average 100 draws for each value, so one that never turns up points to a wrong range
        // and hardly to chance.
        for (int i = 0; i < 100 * n; ++i) {
            const int value = source.Random(n);
            // ASSERT and not EXPECT: the value is used as an index below and must not reach
            // outside hits.
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            ++hits[static_cast<std::size_t>(value)];
        }
        EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h > 0; })) << "n = " << n;
    }
}

}  // namespace
}  // namespace mnemox
