// Mnemox: type four sentences, then recall them in a shuffled order.

#include "Startup.h"
#include "vcl.h"

int main()
{
    vcl::TApplication application;
    StartUp();
    vcl::Application->Run();
    return 0;
}
