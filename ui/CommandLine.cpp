/*
 * Turns the argument list into one CommandLineAnswer and prints nothing itself: the caller gets
 * either leave to play, or an exit status with the texts to write.
 */
#include "CommandLine.h"

namespace {

const char usage[] =
    "Usage: mnemox [--help | --version]\n"
    "Mnemox, a memory game for one player: type four sentences, then type them back\n"
    "from memory in a shuffled order. The game opens its window on the display of\n"
    "the graphical session (DISPLAY, WAYLAND_DISPLAY) and takes no other options\n"
    "and no arguments.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the program's name and version and exit\n"
    "\n"
    "Exit status: 0 when the window is closed (or after --help and --version),\n"
    "1 when the display cannot be reached or the game is not allowed the open\n"
    "files or the memory it needs, 2 for any other argument.\n";

} // namespace

CommandLineAnswer ReadCommandLine(const std::vector<std::string>& args)
{
    CommandLineAnswer answer;
    if (args.empty())
        return answer;
    answer.play = false;
    bool help = false;
    // The whole list is checked before any success is reported: --version --help gives the help in
    // either order, while --help foo gives status 2 and leaves out empty.
    for (const std::string& arg : args) {
        if (arg == "--help") {
            help = true;
        } else if (arg != "--version") {
            answer.status = 2;
            // So -x is reported as an unknown option, but a lone - or an empty string as an
            // argument.
            answer.err = (arg.size() > 1 && arg[0] == '-' ? "mnemox: unrecognised option '" : "mnemox: takes no arguments: '")
                + arg + "'\nTry 'mnemox --help' for more information.\n";
            return answer;
        }
    }
    answer.out = help ? usage : "mnemox " MNEMOX_VERSION "\n";
    return answer;
}
