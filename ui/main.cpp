// Mnemox: type four sentences, then recall them in a shuffled order.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Display.h"
#include "Process.h"
#include "Startup.h"
#include "vcl.h"

int main(int argc, char** argv)
{
    vcl::OpenClosedStandardStreams();
    const CommandLineAnswer answer = ReadCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (!answer.play) {
        std::fputs(answer.out.c_str(), stdout);
        std::fputs(answer.err.c_str(), stderr);
        return std::fflush(stdout) == 0 ? answer.status : 1;
    }
    if (!vcl::EnoughResources()) {
        // Nothing has been started to tear down, and with so little allowed the sanitizers' own
        // checks at exit could not run either.
        std::_Exit(1);
    }
    vcl::NoPrivateSessionBus();
    std::optional<vcl::NoRuntimeDirLeft> noRuntimeDir(std::in_place);
    std::optional<vcl::DisplayWatch> watch(std::in_place);
    vcl::TApplication application;
    watch.reset();
    noRuntimeDir.reset();
    StartUp();
    vcl::Application->Run();
    return 0;
}
