#pragma once
// The main window: four rows for the sentences, the recall area, and the play flow.

#include "GameState.h"
#include "Shuffle.h"
#include "vcl.h"

class TForm1 : public vcl::TForm {
public:
    vcl::TButton* Button1;
    vcl::TButton* Button2;
    vcl::TButton* Button3;
    vcl::TButton* Button4;
    vcl::TEdit* Edit1;
    vcl::TEdit* Edit2;
    vcl::TEdit* Edit3;
    vcl::TEdit* Edit4;
    vcl::TImage* Image1;
    vcl::TImage* Image2;
    vcl::TImage* Image3;
    vcl::TImage* Image4;
    vcl::TLabel* Label1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    vcl::TLabel* Label4;
    vcl::TRadioButton* RadioButton1;
    vcl::TRadioButton* RadioButton2;
    vcl::TButton* Button5;
    vcl::TEdit* Edit5;
    vcl::TLabel* Label5;
    vcl::TLabel* Label6;
    vcl::TLabel* Label7;
    vcl::TLabel* Label8;
    vcl::TLabel* questionlabel;
    // Enabled when the checks behind "Go" fail; its handler turns it off again, so each failure
    // springs back once.
    vcl::TTimer* Timer1;
    vcl::TLabel* Label9;
    vcl::TButton* Button6;
    vcl::TImage* Image5;
    vcl::TImage* Image6;
    vcl::TLabel* Label10;

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);
    void Button4Click(vcl::TObject* Sender);
    void RadioButton1Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
    void RadioButton2Click(vcl::TObject* Sender);
    void Button5Click(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);
    void Button6Click(vcl::TObject* Sender);
    void FormResize(vcl::TObject* Sender);

    explicit TForm1(vcl::TComponent* Owner);

private:
    void AdaptToScreen();
    void CenterControls(vcl::TForm* form);
    void KeepControlsInClientArea();
    void StartRecallPhase();
    void ClickMe(int row);
    void RefreshHints();
    void ShowPrompt(int number);
    vcl::TEdit* RowEdit(int row) const;
    vcl::TButton* RowButton(int row) const;

    // Whether the layout has been adapted to the screen: the controls are kept in the client
    // area from then on.
    bool adapted_ = false;
};

extern TForm1* Form1;

// Where the shuffle draws from: the game's own source, seeded at start-up.
extern mnemox::RandomSource* ShuffleRandom;
