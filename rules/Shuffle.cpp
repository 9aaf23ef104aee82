#include "Shuffle.h"

#include <cstddef>
#include <utility>

namespace mnemox {

StandardRandomSource::StandardRandomSource()
    : engine_(std::random_device{}())
{
}

int StandardRandomSource::Random(int n)
{
    std::uniform_int_distribution<int> distribution(0, n - 1);
    return distribution(engine_);
}

void ShuffleSentences(std::array<std::string, 4>& sentences, std::array<std::string, 4>& hints,
                      RandomSource& random)
{
    // Stop test: the shuffle may end only when the arrangement differs from the
    // one it was given. Rather than comparing texts, we follow where each
    // starting position went and require that permutation not to be the
    // identity. For four different sentences this is the same as comparing
    // positions 1 to 3 with the starting texts (those three positions fix the
    // fourth), so the draws are the same as with a text comparison. It also
    // keeps the loop finite when the caller passes equal sentences, where a
    // text comparison could never see a change (think of four equal texts).
    std::array<std::size_t, 4> origin = {0, 1, 2, 3};
    const auto isStartingOrder = [&origin] {
        for (std::size_t p = 0; p < origin.size(); ++p) {
            if (origin[p] != p) {
                return false;
            }
        }
        return true;
    };

    const int passTarget = random.Random(20) + 10;
    int passesDone = 0;
    for (;;) {
        ++passesDone;
        for (std::size_t j = 1; j <= 3; ++j) {
            for (std::size_t k = 0; k + j < 4; ++k) {
                if (random.Random(2) == 0) {
                    std::swap(sentences[k], sentences[k + 1]);
                    std::swap(hints[k], hints[k + 1]);
                    std::swap(origin[k], origin[k + 1]);
                }
            }
        }
        if (passesDone >= passTarget && !isStartingOrder()) {
            return;
        }
    }
}

}  // namespace mnemox
