// The main window as designed, and its adaptation to the screen.

#include "Unit1.h"

#include "Accessible.h"
#include "Design.h"
#include "LayoutRoom.h"

#include "pictures/arrow.xpm"
#include "pictures/digit1.xpm"
#include "pictures/digit2.xpm"
#include "pictures/digit3.xpm"
#include "pictures/digit4.xpm"
#include "pictures/question.xpm"

#include <string>

using namespace vcl;

// Filled by Application->CreateForm in StartUp. AdaptToScreen and CenterControls work through this
// pointer and not through this, so it must be set before FormCreate runs.
TForm1* Form1 = nullptr;
TGameState GameState;

namespace {
mnemox::StandardRandomSource gameRandom;
}
// Points to the file's own source by default. Being a plain global pointer, it can be aimed at
// another source, which is not owned here and must outlive its use.
mnemox::RandomSource* ShuffleRandom = &gameRandom;

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    Name = "Form1";
    SetBounds(-4, -4, 648, 488);
    Caption = "Mnemox";
    Color = clGray;
    SetFont(Font, "System", -13, fsNone, clWindowText);
    OnCreate = Bind(this, &TForm1::FormCreate);
    OnResize = Bind(this, &TForm1::FormResize);

    Image1 = Place(new TImage(this), "Image1", 38, 7, 59, 50);
    Image1->Picture->LoadFromXpm(digit1_xpm);
    Image1->AccessibleName = "Row 1";

    Image2 = Place(new TImage(this), "Image2", 38, 95, 59, 50);
    Image2->Picture->LoadFromXpm(digit2_xpm);
    Image2->AccessibleName = "Row 2";

    Image3 = Place(new TImage(this), "Image3", 38, 175, 59, 50);
    Image3->Picture->LoadFromXpm(digit3_xpm);
    Image3->AccessibleName = "Row 3";

    Image4 = Place(new TImage(this), "Image4", 38, 263, 59, 50);
    Image4->Picture->LoadFromXpm(digit4_xpm);
    Image4->AccessibleName = "Row 4";

    Label1 = Place(new TLabel(this), "Label1", 11, 80, 588, 16);
    Label1->Caption = std::string(147, '-');
    Label1->AccessibleName = "Line under row 1";

    Label2 = Place(new TLabel(this), "Label2", 11, 160, 600, 16);
    SetFont(Label2->Font, "System", -13, fsBold, clLime);
    Label2->Caption = std::string(150, '-');
    Label2->AccessibleName = "Line under row 2";

    Label3 = Place(new TLabel(this), "Label3", 11, 248, 608, 16);
    SetFont(Label3->Font, "System", -13, fsBold, clNavy);
    Label3->Caption = std::string(152, '-');
    Label3->AccessibleName = "Line under row 3";

    Label4 = Place(new TLabel(this), "Label4", 11, 333, 622, 124);
    Label4->AutoSize = false;
    Label4->Color = clPurple;
    Label4->Visible = false;

    Label5 = Place(new TLabel(this), "Label5", 40, 54, 49, 17);
    Label5->AutoSize = false;
    Label5->Color = clBlack;

    Label6 = Place(new TLabel(this), "Label6", 39, 142, 49, 17);
    Label6->AutoSize = false;
    Label6->Color = clLime;

    Label7 = Place(new TLabel(this), "Label7", 40, 224, 49, 17);
    Label7->AutoSize = false;
    Label7->Color = clNavy;

    Label8 = Place(new TLabel(this), "Label8", 36, 310, 53, 16);
    Label8->AutoSize = false;
    Label8->Color = clPurple;

    questionlabel = Place(new TLabel(this), "questionlabel", 112, 376, 129, 31);
    questionlabel->Color = clLime;
    SetFont(questionlabel->Font, "MS Sans Serif", -20, fsBold, clBlack);
    questionlabel->Caption = "questionlabel";
    questionlabel->Visible = false;

    Label9 = Place(new TLabel(this), "Label9", 120, 292, 321, 20);
    Label9->AutoSize = false;
    Label9->Color = clBlue;
    SetFont(Label9->Font, "MS Sans Serif", -16, fsBold, clYellow);
    Label9->Caption = "Enter Four Sentences      Then Click Go";

    Image5 = Place(new TImage(this), "Image5", 40, 350, 57, 59);
    Image5->Picture->LoadFromXpm(question_xpm);
    Image5->AccessibleName = "Question mark";
    Image5->Visible = false;

    Image6 = Place(new TImage(this), "Image6", 448, 30, 57, 51);
    Image6->Picture->LoadFromXpm(arrow_xpm);
    Image6->AccessibleName = "Arrow pointing to Help";

    Label10 = Place(new TLabel(this), "Label10", 344, 128, 273, 33);
    Label10->AutoSize = false;
    Label10->Color = clGreen;
    SetFont(Label10->Font, "System", -13, fsBold, clWhite);
    Label10->Caption = "Bramblewood Games  www.example.com";

    Button1 = Place(new TButton(this), "Button1", 102, 43, 147, 33);
    Button1->Caption = "Click Me";
    Button1->TabOrder = 0;
    Button1->OnClick = Bind(this, &TForm1::Button1Click);

    Button2 = Place(new TButton(this), "Button2", 174, 123, 139, 33);
    Button2->Caption = "Click Me";
    Button2->TabOrder = 1;
    Button2->OnClick = Bind(this, &TForm1::Button2Click);

    Button3 = Place(new TButton(this), "Button3", 302, 203, 139, 33);
    Button3->Caption = "Click Me";
    Button3->TabOrder = 2;
    Button3->OnClick = Bind(this, &TForm1::Button3Click);

    Button4 = Place(new TButton(this), "Button4", 462, 291, 147, 33);
    Button4->Caption = "Click Me";
    Button4->TabOrder = 3;
    Button4->OnClick = Bind(this, &TForm1::Button4Click);

    // A reader reads each row's button after its row's number, on a braille display too.
    SetAccessibleLabel(*Button1, *Image1);
    SetAccessibleLabel(*Button2, *Image2);
    SetAccessibleLabel(*Button3, *Image3);
    SetAccessibleLabel(*Button4, *Image4);

    Edit1 = Place(new TEdit(this), "Edit1", 102, 7, 523, 24);
    Edit1->MaxLength = 80;
    Edit1->AccessibleName = "Sentence 1";
    Edit1->TabOrder = 4;
    Edit1->Visible = false;

    Edit2 = Place(new TEdit(this), "Edit2", 102, 95, 515, 24);
    Edit2->MaxLength = 80;
    Edit2->AccessibleName = "Sentence 2";
    Edit2->TabOrder = 5;
    Edit2->Visible = false;

    Edit3 = Place(new TEdit(this), "Edit3", 110, 175, 515, 24);
    Edit3->MaxLength = 80;
    Edit3->AccessibleName = "Sentence 3";
    Edit3->TabOrder = 6;
    Edit3->Visible = false;

    Edit4 = Place(new TEdit(this), "Edit4", 102, 263, 515, 24);
    Edit4->MaxLength = 80;
    Edit4->AccessibleName = "Sentence 4";
    Edit4->TabOrder = 7;
    Edit4->Visible = false;

    RadioButton1 = Place(new TRadioButton(this), "RadioButton1", 208, 334, 201, 17);
    RadioButton1->Caption = "Enter Four Sentences";
    RadioButton1->Color = clYellow;
    SetFont(RadioButton1->Font, "MS Sans Serif", -16, fsBold, clBlack);
    RadioButton1->Checked = true;
    RadioButton1->TabStop = true;
    RadioButton1->TabOrder = 8;
    RadioButton1->OnClick = Bind(this, &TForm1::RadioButton1Click);

    RadioButton2 = Place(new TRadioButton(this), "RadioButton2", 208, 350, 201, 19);
    RadioButton2->Caption = "Go";
    RadioButton2->Color = clLime;
    SetFont(RadioButton2->Font, "MS Sans Serif", -16, fsBold, clBlack);
    RadioButton2->TabStop = false;
    RadioButton2->TabOrder = 9;
    RadioButton2->OnClick = Bind(this, &TForm1::RadioButton2Click);

    Button5 = Place(new TButton(this), "Button5", 428, 374, 109, 33);
    Button5->Caption = "Enter Match";
    Button5->Default = true;
    Button5->TabOrder = 10;
    Button5->Visible = false;
    Button5->OnClick = Bind(this, &TForm1::Button5Click);

    Edit5 = Place(new TEdit(this), "Edit5", 36, 410, 573, 24);
    Edit5->MaxLength = 80;
    Edit5->HideSelection = false;
    Edit5->AccessibleName = "Answer";
    Edit5->TabOrder = 11;
    Edit5->Visible = false;
    SetAccessibleLabel(*Edit5, *questionlabel); // the prompt it answers, on a braille display too

    Button6 = Place(new TButton(this), "Button6", 508, 46, 89, 33);
    Button6->Caption = "Help";
    Button6->TabOrder = 12;
    Button6->OnClick = Bind(this, &TForm1::Button6Click);

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->Enabled = false;
    Timer1->Interval = 1;
    Timer1->OnTimer = Bind(this, &TForm1::Timer1Timer);
    Timer1->RunsBeforeInput = true; // the spring-back comes before any click that follows the message
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    AdaptToScreen();
    adapted_ = true;
    KeepControlsInClientArea();
    GameState.suppressReset = false;
    GameState.playing = false;
}

// On a screen of any other width than 640, the window grows with the screen and its controls
// move by half the extra size, so that the layout stands in the middle; fractions are dropped.
void TForm1::AdaptToScreen()
{
    if (Screen->Width == 640)
        return;
    // Dividing by 640.0 keeps the fraction of the scale, which integer division would drop. A
    // screen of 1366 by 768 gives a width of 1383 (from 1383.075) and a height of 780 (from
    // 780.8).
    Form1->Width = static_cast<int>(Screen->Width / 640.0 * Form1->Width);
    Form1->Height = static_cast<int>(Screen->Height / 480.0 * Form1->Height);
    CenterControls(Form1);
}

// Moves each control from where it stands now and leaves the width of Button1 alone, so a second
// call would move everything again. FormCreate reaches it once, through AdaptToScreen.
void TForm1::CenterControls(TForm* form)
{
    // The controls move only while they are as designed.
    if (Form1->Button1->Width != 147)
        return;
    // Components holds everything created with the form as owner, so the timer is in the list too,
    // while only controls have a Top and a Left.
    for (int i = 0; i < form->ComponentCount; ++i) {
        TComponent* component = form->Components[i];
        if (dynamic_cast<TTimer*>(component))
            continue;
        auto* control = dynamic_cast<TControl*>(component);
        if (!control)
            continue;
        // On a 1920 by 1080 screen each control moves down by 300 and right by 640, so Button1
        // goes from (102, 43) to (742, 343). All get the same shift, which keeps the distances
        // between them. On a screen narrower than 640 the shift is negative and the controls move
        // left.
        control->Top = static_cast<int>((Screen->Height - 480) / 2.0) + control->Top;
        control->Left = static_cast<int>((Screen->Width - 640) / 2.0) + control->Left;
    }
}

// The client area the desktop gives the window may be smaller than the layout (a 640 x 480
// screen with a panel, a title bar taller than the designed one): the controls are then shown
// kept to it, each direction on its own, by KeepInRoom's rule (LayoutRoom.h): where the layout
// fits, it is shown as adapted; where it does not, the controls that run past the client area's
// edge are moved in, and those they would pass with them, the controls keeping their sizes and
// their order, so that every control is on the screen. Left and Top keep the adapted places,
// which the score dialog follows.
void TForm1::FormResize(TObject* /*Sender*/) { KeepControlsInClientArea(); }

namespace {

// The starts of the controls along one direction in a room of that length: the gaps closed up
// first, on a panel as well as between controls, then what still runs past the room taken in; a
// panel is cut past its controls.
std::vector<int> FitInRoom(const std::vector<TSpan>& spans, const std::vector<TSpan>& across,
                           const std::vector<bool>& pictures, int room)
{
    const std::vector<int> closed = CloseUpInRoom(ShownSpans(spans, across), across, room);
    std::vector<TSpan> moved = spans;
    for (std::size_t i = 0; i < moved.size(); ++i)
        moved[i].start = closed[i];
    // What is only a picture or a panel's colour may be covered where the room is too small for
    // everything; what is read or worked stays clear.
    std::vector<bool> mayBeCovered = Panels(spans, across);
    for (std::size_t i = 0; i < mayBeCovered.size(); ++i)
        mayBeCovered[i] = mayBeCovered[i] || pictures[i];
    // A panel whose controls came closer together needs to be shown only as far as they now reach.
    return KeepInRoom(ShownSpans(moved, across), across, mayBeCovered, room);
}

} // namespace

void TForm1::KeepControlsInClientArea()
{
    if (!adapted_)
        return; // not yet adapted to the screen
    std::vector<TControl*> controls;
    std::vector<TSpan> across, down;
    std::vector<bool> pictures;
    for (int i = 0; i < ComponentCount; ++i) {
        auto* control = dynamic_cast<TControl*>(Components[i]);
        if (!control || dynamic_cast<TTimer*>(Components[i]))
            continue;
        controls.push_back(control);
        across.push_back({control->Left, control->Width});
        down.push_back({control->Top, control->Height});
        pictures.push_back(dynamic_cast<TImage*>(control) != nullptr);
    }
    const std::vector<int> lefts = FitInRoom(across, down, pictures, FittedClientWidth());
    const std::vector<int> tops = FitInRoom(down, across, pictures, FittedClientHeight());
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->SetShownShift(lefts[i] - across[i].start, tops[i] - down[i].start);
}

// Rows count from 1 and are not checked: 1 gives Edit1 and 4 gives Edit4. GameState.currentNumber
// becomes 5 once all are answered, so it must not be passed on then.
TEdit* TForm1::RowEdit(int row) const
{
    TEdit* const edits[] = {Edit1, Edit2, Edit3, Edit4};
    return edits[row - 1];
}

TButton* TForm1::RowButton(int row) const
{
    // Same order and same range of 1 to 4 as in RowEdit, so that one row number gives the button
    // and the box that belong together.
    TButton* const buttons[] = {Button1, Button2, Button3, Button4};
    return buttons[row - 1];
}
