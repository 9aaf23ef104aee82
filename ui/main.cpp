// Mnemox: type four sentences, then recall them in a shuffled order.

#include "Process.h"
#include "Startup.h"
#include "vcl.h"

int main()
{
    vcl::OpenClosedStandardStreams();
    vcl::NoPrivateSessionBus();
    vcl::TApplication application;
    StartUp();
    vcl::Application->Run();
    return 0;
}
