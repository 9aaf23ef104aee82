// The monkey's test: each seed a game played by the monkey (MonkeyPlayer.h), which fails at the
// first check that does not hold.
// Environment (this test program only): MNEMOX_MONKEY_SEEDS ("1-8", "3,9,20-40"),
// MNEMOX_MONKEY_STEPS (steps per seed), MNEMOX_MONKEY_VERBOSE=1 prints every step.

#include "MonkeyPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- what to run ----------------------------------------------------------------------------------

std::vector<unsigned> SeedsToRun()
{
    const char* wanted = std::getenv("MNEMOX_MONKEY_SEEDS");
    std::vector<unsigned> seeds;
    if (!wanted || !*wanted) {
        for (unsigned seed = 1; seed <= 8; ++seed)
            seeds.push_back(seed);
        return seeds;
    }
    std::stringstream list(wanted);
    std::string item;
    while (std::getline(list, item, ',')) {
        const auto dash = item.find('-');
        const unsigned first = static_cast<unsigned>(std::stoul(item.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(item.substr(dash + 1)));
        for (unsigned seed = first; seed <= last; ++seed)
            seeds.push_back(seed);
    }
    return seeds;
}

int StepsPerSeed()
{
    const char* steps = std::getenv("MNEMOX_MONKEY_STEPS");
    return steps && *steps ? std::atoi(steps) : 4000;
}

class MonkeyTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyTest, PlaysOnWithEveryCheckHolding)
{
    mnemox::RandomSource* const previous = ShuffleRandom;
    {
        monkey::Player monkey(GetParam(), StepsPerSeed());
        monkey.Run();
    }
    ShuffleRandom = previous;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(SeedsToRun()),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

} // namespace
