#pragma once
// The program's answer to its command line. The game takes no options and no arguments; only
// --help and --version are answered, without opening a window.

#include <string>
#include <vector>

struct CommandLineAnswer {
    bool play = true;   // no arguments: open the game
    int status = 0;     // otherwise the exit status, with the texts for standard output and error
    std::string out;
    std::string err;
};

// args: the arguments after the program's name.
CommandLineAnswer ReadCommandLine(const std::vector<std::string>& args);
