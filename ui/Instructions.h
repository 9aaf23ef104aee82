#pragma once
// The instructions of the game, line by line, as the help dialog shows them.

inline constexpr const char* Instructions[] = {
    "This memory game is in two parts.",
    "",
    "1, To start or restart, click on the yellow \"Enter Sentences\".",
    "First you type in four sentences. Click on \"Click Me\" buttons",
    "to show each edit bar, then type a sentence. Do this for",
    "numbers one through four.",
    "",
    "The \"click me\" titles will be replaced by one or two words from ",
    "each sentence. Each sentence must be at least five words",
    "long, and all sentences must be different.",
    "",
    "2. Next, you click on the green button \"Go.\" The sentences are ",
    "shuffled. You try to enter in the sentences in the new order 1-4. ",
    "Capitalization doesn't matter. ",
    "",
    "While in Go, you can stop the current game and start over",
    "by clicking on the yellow button \"Enter Sentences\".",
};
