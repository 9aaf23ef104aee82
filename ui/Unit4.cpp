#include "Unit4.h"

#include "Accessible.h"
#include "Design.h"
#include "GameState.h"
#include "Unit1.h"

using namespace vcl;

TForm4* Form4 = nullptr;

TForm4::TForm4(TComponent* Owner) : TForm(Owner)
{
    Name = "Form4";
    BorderStyle = bsDialog;
    Left = 81;
    Top = 339;
    ClientWidth = 427;
    ClientHeight = 92;
    Caption = "Number Right";
    Color = clWhite;
    SetFont(Font, "System", -13, fsNone, clWindowText);
    OnActivate = Bind(this, &TForm4::FormActivate);
    OnCreate = Bind(this, &TForm4::FormCreate);
    // A reader speaks the score as the dialog comes up, as it reads a message box.
    SetAnnouncement(*this, TAnnouncement::Alert);

    Label1 = Place(new TLabel(this), "Label1", 21, 8, 348, 29);
    Label1->Color = clWhite;
    SetFont(Label1->Font, "MS Sans Serif", -24, fsBold, clBlack);
    Label1->Caption = "Label1";

    Button1 = Place(new TButton(this), "Button1", 161, 48, 89, 33);
    Button1->Caption = "O&k";
    Button1->TabOrder = 0;
    Button1->OnClick = Bind(this, &TForm4::Button1Click);
    // The score is read with the button the focus comes to, and stays on a braille display.
    SetAccessibleLabel(*Button1, *Label1);
}

// The dialog opens level with the main window's recall panel, as adapted to the screen.
void TForm4::FormCreate(TObject* /*Sender*/) { Form4->Top = Form1->Label4->Top; }

void TForm4::FormActivate(TObject* /*Sender*/)
{
    static const char* const scores[] = {"0% correct", "25% correct", "50% correct", "75% correct", "100% correct"};
    if (GameState.correctCount <= 4)
        Label1->Caption = scores[GameState.correctCount];
}

void TForm4::Button1Click(TObject* /*Sender*/) { Form4->Close(); }
