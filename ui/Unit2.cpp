/*
 * Shows a short text that goes away by itself: activation starts the timer, and its first tick
 * stops it and closes the dialog. The caller sets the label's text and colour before each showing,
 * replacing those given at construction.
 */
#include "Unit2.h"

#include "Accessible.h"
#include "Design.h"

using namespace vcl;

Tshufflemessage* shufflemessage = nullptr;

Tshufflemessage::Tshufflemessage(TComponent* Owner) : TForm(Owner)
{
    Name = "shufflemessage";
    BorderStyle = bsDialog;
    Left = 103;
    Top = 199;
    ClientWidth = 427;
    ClientHeight = 77;
    Caption = "";
    Color = clWhite;
    SetFont(Font, "System", -13, fsNone, clWindowText);
    OnActivate = Bind(this, &Tshufflemessage::FormActivate);
    // A reader speaks the flash as it comes up and stays on the control the player was at.
    SetAnnouncement(*this, TAnnouncement::Notice);

    Label1 = Place(new TLabel(this), "Label1", 13, 14, 396, 51);
    Label1->AutoSize = false;
    Label1->Color = clRed;
    SetFont(Label1->Font, "MS Sans Serif", -31, fsBold, clWhite);
    Label1->Caption = "Shuffling sentences";

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    // Off until activation, so the 1.2 seconds count from the showing and not from construction.
    Timer1->Enabled = false;
    Timer1->Interval = 1200;
    Timer1->OnTimer = Bind(this, &Tshufflemessage::Timer1Timer);
}

void Tshufflemessage::FormActivate(TObject* /*Sender*/) { Timer1->Enabled = true; }

void Tshufflemessage::Timer1Timer(TObject* /*Sender*/)
{
    // Stopped first, so it does not keep ticking behind a closed dialog.
    Timer1->Enabled = false;
    shufflemessage->Close();
}
