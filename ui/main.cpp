// Mnemox: type four sentences, then recall them in a shuffled order.

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include "pictures/mnemox32.xpm"

using namespace vcl;

int main()
{
    TApplication application;
    Application->Title = "Mnemox";
    Application->SetIconXpm(mnemox32_xpm);
    Application->SetDesktopEntry("com.example.mnemox");
    Application->CreateForm(Form1);
    Application->CreateForm(shufflemessage);
    Application->CreateForm(Form3);
    Application->CreateForm(Form4);
    Application->Run();
    return 0;
}
