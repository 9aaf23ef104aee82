#pragma once

// The shuffle of the four sentences, with their hint captions, at the start of
// the recall phase.

#include <array>
#include <random>
#include <string>

namespace mnemox {

// A uniform source of whole numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Random(int n) = 0;  // a whole number from 0 to n - 1
};

// The game's own source: a Mersenne Twister seeded once, at construction, from
// std::random_device, so that two runs of the game do not play the same
// shuffles. Each call continues the sequence where the previous one ended.
class StandardRandomSource final : public RandomSource {
public:
    StandardRandomSource();
    int Random(int n) override;

private:
    std::mt19937 engine_;
};

// Rearranges sentences and hints in place by one and the same permutation, so
// every hint stays beside its sentence. Draws Random(20) + 10 passes (10 to 29),
// each pass making six Random(2) draws for the neighbour pairs (1,2), (2,3),
// (3,4), (1,2), (2,3), (1,2) in this order; a draw of 0 swaps the pair, 1 leaves
// it. Once the pass count is reached, further passes run one at a time until
// the arrangement differs from the starting one. Texts are moved unchanged.
void ShuffleSentences(std::array<std::string, 4>& sentences, std::array<std::string, 4>& hints,
                      RandomSource& random);

}  // namespace mnemox
