/*
 * Sets up what the layer tests run on: LayerTest holds a harness and an application, has the
 * application create a TSampleForm and a TSampleDialog, and shows only the form. The form's click
 * and timer handlers append short texts to its events list, so a test can drive the controls
 * through the harness and then check what was called and in which order. GoogleTest makes a new
 * fixture object for each test, so the list and the dialog's activation count start afresh.
 */
#pragma once
// A simulated world with a fresh application, and a small form with one control of each kind.

#include "Harness.h"
#include "vcl.h"

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class TSampleForm : public vcl::TForm {
public:
    vcl::TLabel* Label1;
    vcl::TButton* Button1;
    vcl::TEdit* Edit1;
    vcl::TRadioButton* RadioButton1;
    vcl::TRadioButton* RadioButton2;
    vcl::TButton* Button2;
    vcl::TEdit* Edit2;
    vcl::TMemo* Memo1;
    vcl::TTimer* Timer1;

    std::vector<std::string> events; // what the handlers saw, in order

    explicit TSampleForm(vcl::TComponent* owner) : vcl::TForm(owner)
    {
        Name = "SampleForm";
        SetBounds(10, 10, 408, 328);
        Caption = "Sample";
        Label1 = new vcl::TLabel(this);
        Label1->Name = "Label1";
        Label1->SetBounds(8, 8, 100, 16);
        Label1->Caption = "A label";
        Button1 = new vcl::TButton(this);
        Button1->Name = "Button1";
        Button1->SetBounds(8, 30, 89, 33);
        Button1->Caption = "&Press";
        Button1->TabOrder = 0;
        Button1->OnClick = [this](vcl::TObject*) { events.push_back("Button1"); };
        Edit1 = new vcl::TEdit(this);
        Edit1->Name = "Edit1";
        Edit1->SetBounds(8, 70, 300, 24);
        // Ten characters is the limit the MaxLength cases count to: with "123456789" in the box,
        // typing "ab" adds only the "a".
        Edit1->MaxLength = 10;
        Edit1->TabOrder = 1;
        RadioButton1 = new vcl::TRadioButton(this);
        RadioButton1->Name = "RadioButton1";
        RadioButton1->SetBounds(8, 100, 150, 17);
        RadioButton1->Caption = "One";
        // Set before OnClick is assigned: the handler reads RadioButton2, which does not exist yet
        // at this point.
        RadioButton1->Checked = true;
        RadioButton1->TabOrder = 2;
        // Notes whether the other button was still on when the click arrived, which shows if the
        // pair was updated before the handler ran.
        RadioButton1->OnClick = [this](vcl::TObject*) {
            events.push_back(std::string("RadioButton1 other=") + (RadioButton2->Checked ? "on" : "off"));
        };
        RadioButton2 = new vcl::TRadioButton(this);
        RadioButton2->Name = "RadioButton2";
        RadioButton2->SetBounds(8, 120, 150, 17);
        RadioButton2->Caption = "Two";
        RadioButton2->TabOrder = 3;
        RadioButton2->OnClick = [this](vcl::TObject*) {
            events.push_back(std::string("RadioButton2 other=") + (RadioButton1->Checked ? "on" : "off"));
        };
        Button2 = new vcl::TButton(this);
        Button2->Name = "Button2";
        Button2->SetBounds(200, 30, 89, 33);
        Button2->Caption = "O&k";
        Button2->Default = true;
        // Shift+Tab from Edit2 (5) comes here (4), then goes to RadioButton1 (2), passing the
        // unchecked RadioButton2 (3), then to Edit1 (1).
        Button2->TabOrder = 4;
        Button2->OnClick = [this](vcl::TObject*) { events.push_back("Button2"); };
        Edit2 = new vcl::TEdit(this);
        Edit2->Name = "Edit2";
        Edit2->SetBounds(8, 150, 300, 24);
        Edit2->TabOrder = 5;
        Memo1 = new vcl::TMemo(this);
        Memo1->Name = "Memo1";
        Memo1->SetBounds(8, 180, 300, 100);
        Memo1->TabOrder = 6;
        Timer1 = new vcl::TTimer(this);
        Timer1->Name = "Timer1";
        // Off until a test enables it, so no "Timer1" entry turns up among the events of other
        // tests.
        Timer1->Enabled = false;
        Timer1->Interval = 100;
        Timer1->OnTimer = [this](vcl::TObject*) { events.push_back("Timer1"); };
    }
};

// A dialog with one button that closes it.
class TSampleDialog : public vcl::TForm {
public:
    vcl::TButton* Button1;
    int activations = 0;

    explicit TSampleDialog(vcl::TComponent* owner) : vcl::TForm(owner)
    {
        Name = "SampleDialog";
        BorderStyle = vcl::bsDialog;
        SetBounds(50, 50, 200, 120);
        Caption = "Dialog";
        Button1 = new vcl::TButton(this);
        Button1->Name = "DialogButton";
        Button1->SetBounds(10, 10, 89, 33);
        Button1->Caption = "E&xit";
        Button1->OnClick = [this](vcl::TObject*) { Close(); };
        OnActivate = [this](vcl::TObject*) { ++activations; };
    }
};

class LayerTest : public ::testing::Test {
protected:
    LayerTest()
    {
        app->Title = "Sample";
        app->CreateForm(form);
        app->CreateForm(dialog);
        form->Visible = true;
    }

    // Declared before app, so the harness exists when the application is constructed and is
    // destroyed only after it.
    harness::Harness h;
    std::unique_ptr<vcl::TApplication> app = std::make_unique<vcl::TApplication>();
    TSampleForm* form = nullptr;
    TSampleDialog* dialog = nullptr;
};
