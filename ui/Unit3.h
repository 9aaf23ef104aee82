#pragma once
// The help dialog: the instructions of the game.

#include "vcl.h"

class TForm3 : public vcl::TForm {
public:
    vcl::TMemo* Memo1;
    vcl::TButton* Button1;
    vcl::TLabel* Label1;

    void Button1Click(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);

    explicit TForm3(vcl::TComponent* Owner);
};

extern TForm3* Form3;
