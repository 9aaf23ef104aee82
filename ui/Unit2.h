#pragma once
// The flash dialog: a short text on a coloured bar for one timer interval.

#include "vcl.h"

class Tshufflemessage : public vcl::TForm {
public:
    vcl::TLabel* Label1;
    vcl::TTimer* Timer1;

    void Timer1Timer(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);

    explicit Tshufflemessage(vcl::TComponent* Owner);
};

extern Tshufflemessage* shufflemessage;
