// Sentence entry: the "Click Me" buttons, "Go" with its checks, the reset to entry, and the
// spring-back after a failed check.

#include "SentenceRules.h"
#include "Unit1.h"

#include <array>
#include <string>

using namespace vcl;

namespace {
const char* const NotWhilePlaying = "To enter new sentences,\r\nClick on the yellow \"Enter four Sentences\"";
const char* const TooFewWords = "All sentences must be at least 5 words";
const char* const NotDifferent = "All sentences must be different";
} // namespace

void TForm1::Button1Click(TObject* /*Sender*/) { ClickMe(1); }
void TForm1::Button2Click(TObject* /*Sender*/) { ClickMe(2); }
void TForm1::Button3Click(TObject* /*Sender*/) { ClickMe(3); }
void TForm1::Button4Click(TObject* /*Sender*/) { ClickMe(4); }

// Opens or closes the row's edit box, closes the others, and shows every row's hint.
void TForm1::ClickMe(int row)
{
    if (GameState.playing) {
        ShowMessage(NotWhilePlaying);
        return;
    }
    TEdit* own = RowEdit(row);
    own->Visible = !own->Visible;
    for (int other = 1; other <= 4; ++other) {
        if (other != row)
            RowEdit(other)->Visible = false;
    }
    if (own->Visible)
        own->SetFocus();
    RefreshHints();
}

void TForm1::RefreshHints()
{
    const auto captions = mnemox::UpdateHintCaptions({Edit1->Text(), Edit2->Text(), Edit3->Text(), Edit4->Text()});
    for (int row = 1; row <= 4; ++row)
        RowButton(row)->Caption = captions[row - 1];
}

// The reset: back to sentence entry with everything cleared.
void TForm1::RadioButton1Click(TObject* /*Sender*/)
{
    if (GameState.suppressReset)
        return;
    Button5->Visible = false;
    questionlabel->Visible = false;
    Edit5->Visible = false;
    Edit5->Text = "";
    Label4->Visible = false;
    Image5->Visible = false;
    Label9->Visible = true;
    GameState.playing = false;
    for (int row = 1; row <= 4; ++row)
        RowEdit(row)->Text = "";
    for (int row = 1; row <= 4; ++row)
        RowButton(row)->Caption = "Click Me";
    for (int row = 1; row <= 4; ++row) {
        if (RowEdit(row)->Visible)
            RowButton(row)->Click();
    }
}

// "Go": the sentences must have five words each and differ; then the recall begins.
void TForm1::RadioButton2Click(TObject* /*Sender*/)
{
    for (int row = 1; row <= 4; ++row) {
        if (RowEdit(row)->Visible) {
            RowButton(row)->Click();
            break;
        }
    }
    const char* failure = nullptr;
    for (int row = 1; row <= 4 && !failure; ++row) {
        if (mnemox::CountWords(RowEdit(row)->Text()) < 5)
            failure = TooFewWords;
    }
    if (!failure && mnemox::HasDuplicateSentences({Edit1->Text(), Edit2->Text(), Edit3->Text(), Edit4->Text()}))
        failure = NotDifferent;
    if (failure) {
        ShowMessage(failure);
        // "Enter Four Sentences" is selected again once this selection of "Go" is over.
        Timer1->Enabled = true;
        return;
    }
    StartRecallPhase();
}

// The spring-back after a failed check: "Enter Four Sentences" again, sentences kept.
void TForm1::Timer1Timer(TObject* /*Sender*/)
{
    Timer1->Enabled = false;
    GameState.suppressReset = true;
    RadioButton1->Checked = true;
    RadioButton2->Checked = false;
    GameState.suppressReset = false;
}
