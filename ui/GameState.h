#pragma once
// The state of a game beyond what the controls hold.

#include <cstdint>

struct TGameState {
    bool playing = false;           // the recall phase of a game is running
    bool suppressReset = false;     // the program itself re-selects "Enter Four Sentences"
    std::uint8_t currentNumber = 0; // the number asked next, 1 to 4; 5 once all are answered
    std::uint8_t correctCount = 0;  // correct answers in the current game
};

extern TGameState GameState;
