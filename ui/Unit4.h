#pragma once
// The score dialog: the share of correct answers of the game just played.

#include "vcl.h"

class TForm4 : public vcl::TForm {
public:
    vcl::TLabel* Label1;
    vcl::TButton* Button1;

    void Button1Click(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);

    explicit TForm4(vcl::TComponent* Owner);
};

extern TForm4* Form4;
