// The recall phase: the shuffle, the answers with their verdicts, the score; and help.

#include "SentenceRules.h"
#include "Shuffle.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <array>
#include <string>

using namespace vcl;

namespace {

struct PromptLooks {
    const char* caption;
    TColor color;
    TColor fontColor;
};

// The prompt of each number wears the colour of its row.
const PromptLooks prompts[] = {
    {"Enter the sentence for number 1", clBlack, clWhite},
    {"Enter the sentence for number 2", clLime, clBlack},
    {"Enter the sentence for number 3", clNavy, clWhite},
    {"Enter the sentence for number 4", clPurple, clWhite},
};

// ShowModal returns only once the dialog has closed, so whatever the caller does next waits until
// the flash is over.
void Flash(const char* text, TColor color)
{
    shufflemessage->Label1->Caption = text;
    shufflemessage->Label1->Color = color;
    shufflemessage->ShowModal();
}

} // namespace

void TForm1::ShowPrompt(int number)
{
    // There is no range check: number must be 1 to 4. Button5Click keeps to this by asking for a
    // prompt only while currentNumber is at most 4.
    const PromptLooks& looks = prompts[number - 1];
    questionlabel->Caption = looks.caption;
    questionlabel->Color = looks.color;
    questionlabel->Font->Color = looks.fontColor;
    Edit5->AccessibleDescription = looks.caption; // a reader in the answer box hears the prompt
}

void TForm1::StartRecallPhase()
{
    // Set before the flash, since ClickMe refuses to open a row once this is true.
    GameState.playing = true;
    Label9->Visible = false;
    GameState.currentNumber = 1;
    ShowPrompt(1);
    Flash("Shuffling Words", clBlue);

    // The shuffle works on copies, which are then written back to the rows. From there on, the box
    // of row n holds the expected answer for number n.
    std::array<std::string, 4> sentences{Edit1->Text(), Edit2->Text(), Edit3->Text(), Edit4->Text()};
    std::array<std::string, 4> hints{Button1->Caption(), Button2->Caption(), Button3->Caption(), Button4->Caption()};
    mnemox::ShuffleSentences(sentences, hints, *ShuffleRandom);
    for (int row = 1; row <= 4; ++row)
        RowEdit(row)->Text = sentences[row - 1];
    for (int row = 1; row <= 4; ++row)
        RowButton(row)->Caption = hints[row - 1];

    Label4->Visible = true;
    Image5->Visible = true;
    questionlabel->Visible = true;
    Button5->Visible = true;
    GameState.correctCount = 0;
    Edit5->Visible = true;
    // Comes after Edit5 is made visible, because a hidden control cannot take the focus.
    Edit5->SetFocus();
}

// "Enter Match": judges the answer for the number asked, flashes the verdict, reveals the row.
void TForm1::Button5Click(TObject* /*Sender*/)
{
    if (!GameState.playing)
        return;
    if (GameState.currentNumber == 5)
        return;
    const int number = GameState.currentNumber;
    // Moves on before the verdict is shown, so the row being judged stays in number. Answering
    // number 4 makes this 5, which leads to the score below and makes a further click return
    // early.
    GameState.currentNumber = static_cast<std::uint8_t>(number + 1);
    const std::string expected = RowEdit(number)->Text;
    const std::string answer = Edit5->Text;
    if (mnemox::SentencesMatch(answer, expected)) {
        GameState.correctCount = static_cast<std::uint8_t>(GameState.correctCount + 1);
        Flash("Correct", clGreen);
    } else {
        Flash("No", clRed);
    }

    if (GameState.currentNumber <= 4) {
        RowEdit(number)->Visible = true;
        ShowPrompt(GameState.currentNumber);
        Edit5->SetFocus();
        Edit5->Clear();
    } else {
        // The last row is revealed before the score comes up. Form4 reads correctCount as it is
        // activated, so 3 right answers show as "75% correct".
        questionlabel->Visible = false;
        Edit4->Visible = true;
        Form4->ShowModal();
        // Unlike in Timer1Timer, suppressReset is not set, so this selection runs the full reset
        // and clears the sentences. It must stay after the modal score dialog.
        RadioButton1->Checked = true;
        RadioButton2->Checked = false;
    }
}

void TForm1::Button6Click(TObject* /*Sender*/) { Form3->ShowModal(); }
