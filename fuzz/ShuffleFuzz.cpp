// Fuzz target for the sentence shuffle. The fuzz input supplies both the four
// sentences and the stream of random draws, and every call is checked against
// the laws of the shuffle: the order and kinds of its draws, the number of
// passes, a permutation applied to sentences and hints alike, and, for
// different sentences, a result that follows the draws and never is the
// starting order.
//
// Input layout: for each of the four sentences one byte b; from the second
// sentence on, b >= 0xC0 makes the sentence a copy of an earlier one (so equal
// sentences occur), otherwise the next b % 8 bytes are the sentence. The
// remaining bytes are the random stream: each draw Random(n) takes one byte
// modulo n. Once the stream is used up the draws alternate 0, 1, 0, 1, ...; a
// pass then always makes three swaps, an odd permutation, so two passes in a
// row can never both end on the starting order and every call finishes.

#include "FuzzCheck.h"
#include "Shuffle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using mnemox::fuzz::Escaped;
using mnemox::fuzz::Fail;
using mnemox::fuzz::Input;

using Texts = std::array<std::string, 4>;

// A call that has not ended after this many draws is taken to run for ever.
constexpr std::size_t kDrawLimit = 1'000'000;

struct DrawLimitReached {};

struct Draw {
    int n;
    int value;
};

class StreamRandomSource final : public mnemox::RandomSource {
public:
    StreamRandomSource(const Input& in, std::string_view stream)
        : in_(in), stream_(stream)
    {
    }

    int Random(int n) override
    {
        if (n <= 0) {
            Fail(in_, "Random is only asked for a range 0..n-1 with n >= 1",
                 "n = " + std::to_string(n));
        }
        if (draws_.size() >= kDrawLimit) {
            throw DrawLimitReached{};
        }
        int raw = 0;
        if (next_ < stream_.size()) {
            raw = static_cast<unsigned char>(stream_[next_++]);
        } else {
            raw = fallback_;
            fallback_ ^= 1;
        }
        const int value = raw % n;
        draws_.push_back({n, value});
        return value;
    }

    const std::vector<Draw>& Draws() const
    {
        return draws_;
    }

private:
    const Input& in_;
    std::string_view stream_;
    std::size_t next_ = 0;
    int fallback_ = 0;
    std::vector<Draw> draws_;
};

std::string TextsText(const Texts& texts)
{
    std::string s;
    for (const auto& t : texts) {
        if (!s.empty()) {
            s += ' ';
        }
        s += Escaped(t);
    }
    return s;
}

std::string Describe(const Texts& sentences, const Texts& hints, const std::vector<Draw>& draws,
                     std::size_t first)
{
    std::string s = "sentences " + TextsText(sentences) + "; hints " + TextsText(hints) +
                     "; draws";
    for (std::size_t i = first; i < draws.size(); ++i) {
        s += ' ';
        s += std::to_string(draws[i].value);
        s += '/';
        s += std::to_string(draws[i].n);
    }
    return s;
}

bool PairwiseDifferent(const Texts& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i] == texts[j]) {
                return false;
            }
        }
    }
    return true;
}

// One call of the shuffle on sentences and hints (the hints pairwise
// different), checked against its laws. The source may already have been used.
void ShuffleAndCheck(const Input& in, Texts& sentences, Texts& hints, StreamRandomSource& source)
{
    const Texts startSentences = sentences;
    const Texts startHints = hints;
    const std::size_t first = source.Draws().size();

    try {
        mnemox::ShuffleSentences(sentences, hints, source);
    } catch (const DrawLimitReached&) {
        Fail(in, "the shuffle ends",
             "no end after " + std::to_string(kDrawLimit) + " draws; sentences " +
                 TextsText(startSentences));
    }

    const auto& all = source.Draws();
    const std::vector<Draw> draws(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    const auto fail = [&](const char* law) {
        Fail(in, law, "before: " + Describe(startSentences, startHints, all, first) +
                          "; after: sentences " + TextsText(sentences) + "; hints " +
                          TextsText(hints));
    };

    for (const Draw& d : draws) {
        if (d.value < 0 || d.value >= d.n) {
            fail("every draw of Random(n) lies in 0..n-1");
        }
    }
    if (draws.empty() || draws.front().n != 20) {
        fail("the first draw of a call is Random(20)");
    }
    for (std::size_t i = 1; i < draws.size(); ++i) {
        if (draws[i].n != 2) {
            fail("every draw after the first is Random(2)");
        }
    }
    if ((draws.size() - 1) % 6 != 0) {
        fail("a call makes 1 + 6 x passes draws");
    }
    const std::size_t passes = (draws.size() - 1) / 6;
    const std::size_t target = static_cast<std::size_t>(draws.front().value) + 10;
    if (passes < 10 || passes < target) {
        fail("a call runs at least 10 passes and at least the pass target");
    }

    // Where each sentence came from, told by its hint (the hints are all
    // different): the same permutation must have moved both.
    std::array<std::size_t, 4> from{};
    std::array<bool, 4> used{};
    for (std::size_t p = 0; p < hints.size(); ++p) {
        std::size_t q = 0;
        while (q < startHints.size() && startHints[q] != hints[p]) {
            ++q;
        }
        if (q == startHints.size() || used[q]) {
            fail("the hints come out as a permutation of the hints given");
        }
        used[q] = true;
        from[p] = q;
        if (sentences[p] != startSentences[q]) {
            fail("each sentence comes out beside its own hint");
        }
    }

    if (!PairwiseDifferent(startSentences)) {
        // Equal sentences never reach the shuffle in the game; it only has to
        // end and keep sentences and hints together, as checked above.
        return;
    }

    if (sentences == startSentences) {
        fail("for different sentences the result is never the starting order");
    }

    // Replay the draws: pairs (1,2) (2,3) (3,4) (1,2) (2,3) (1,2) per pass, 0
    // swaps; from the pass target on, the first pass that leaves positions 1
    // to 3 different from the start is the last.
    std::array<std::size_t, 4> order = {0, 1, 2, 3};
    std::size_t next = 1;
    for (std::size_t pass = 1; pass <= passes; ++pass) {
        for (std::size_t j = 1; j <= 3; ++j) {
            for (std::size_t k = 0; k + j < 4; ++k) {
                if (draws[next++].value == 0) {
                    std::swap(order[k], order[k + 1]);
                }
            }
        }
        bool moved = false;
        for (std::size_t p = 0; p < 3; ++p) {
            if (startSentences[order[p]] != startSentences[p]) {
                moved = true;
            }
        }
        const bool stop = pass >= target && moved;
        if (stop != (pass == passes)) {
            fail(stop ? "the shuffle stops after the first pass, from the pass target on, that "
                        "changes positions 1 to 3"
                      : "the shuffle runs on while positions 1 to 3 are as they started");
        }
    }
    if (order != from) {
        fail("each draw of 0 swaps its neighbour pair, a draw of 1 leaves it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input in{data, size};
    std::string_view rest = in.Bytes();

    Texts sentences;
    for (std::size_t p = 0; p < sentences.size(); ++p) {
        std::size_t b = 0;
        if (!rest.empty()) {
            b = static_cast<unsigned char>(rest.front());
            rest.remove_prefix(1);
        }
        if (p > 0 && b >= 0xC0) {
            sentences[p] = sentences[(b & 0x3F) % p];
        } else {
            const std::size_t length = std::min<std::size_t>(b % 8, rest.size());
            sentences[p] = std::string(rest.substr(0, length));
            rest.remove_prefix(length);
        }
    }
    Texts hints;
    for (std::size_t p = 0; p < hints.size(); ++p) {
        hints[p] = "hint " + std::to_string(p + 1) + ' ' + sentences[p];
    }

    // Two calls on one source: the second continues the stream where the first
    // stopped, on the order the first left.
    StreamRandomSource source(in, rest);
    ShuffleAndCheck(in, sentences, hints, source);
    ShuffleAndCheck(in, sentences, hints, source);
    return 0;
}
