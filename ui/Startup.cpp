/*
 * Gives the application its title, icon sizes and desktop entry before any form exists, then
 * creates the forms, Form1 ahead of the others because the first one becomes the main window.
 */
#include "Startup.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include "pictures/mnemox128.xpm"
#include "pictures/mnemox256.xpm"
#include "pictures/mnemox32.xpm"
#include "pictures/mnemox48.xpm"
#include "pictures/mnemox64.xpm"

using namespace vcl;

void StartUp()
{
    Application->Title = "Mnemox";
    Application->SetIconXpm({mnemox32_xpm, mnemox48_xpm, mnemox64_xpm, mnemox128_xpm, mnemox256_xpm});
    Application->SetDesktopEntry("com.example.mnemox");
    Application->CreateForm(Form1);
    Application->CreateForm(shufflemessage);
    Application->CreateForm(Form3);
    Application->CreateForm(Form4);
}
