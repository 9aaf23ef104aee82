/*
 * Builds the help dialog and fills its memo once, at construction, from Instructions. Later
 * showings reuse that text; activation only resets the caret and selection.
 */
#include "Unit3.h"

#include "Design.h"
#include "Instructions.h"

using namespace vcl;

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* Owner) : TForm(Owner)
{
    Name = "Form3";
    BorderStyle = bsDialog;
    Left = 58;
    Top = 86;
    ClientWidth = 504;
    ClientHeight = 310;
    Caption = "Help";
    Color = clWindow;
    SetFont(Font, "System", -13, fsNone, clWindowText);
    OnActivate = Bind(this, &TForm3::FormActivate);

    Label1 = Place(new TLabel(this), "Label1", 22, 16, 104, 29);
    Label1->Color = clBlue;
    SetFont(Label1->Font, "MS Sans Serif", -24, fsBold, clWhite);
    Label1->Caption = "MNEMOX";

    Memo1 = Place(new TMemo(this), "Memo1", 17, 52, 472, 245);
    for (const char* line : Instructions)
        Memo1->Lines->Add(line);
    // Keeps the player from changing the text, which would otherwise stay changed for the next
    // showing.
    Memo1->ReadOnly = true;
    Memo1->AccessibleName = "Instructions";
    Memo1->TabOrder = 0;

    Button1 = Place(new TButton(this), "Button1", 345, 11, 89, 33);
    // The ampersand makes x the access key, so Alt+X presses the button.
    Button1->Caption = "E&xit";
    Button1->TabOrder = 1;
    Button1->OnClick = Bind(this, &TForm3::Button1Click);
}

// Every showing starts at the first line, with the caret before its first character.
void TForm3::FormActivate(TObject* /*Sender*/)
{
    Memo1->SelStart = 0;
    Memo1->SelLength = 0;
}

// Closes through the global pointer, so Form3 must point to the dialog being shown.
void TForm3::Button1Click(TObject* /*Sender*/) { Form3->Close(); }
