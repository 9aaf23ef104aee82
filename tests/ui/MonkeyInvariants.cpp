// What must hold whenever the program waits for input, judged against the monkey's model.

#include "MonkeyPlayer.h"
#include "InputGate.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace monkey {

// The invariants, checked at the start of every step, that is whenever the program waits
// for input. The window that takes input then tells how far the running handlers are:
// - the main window: no handler is running;
// - the help dialog, or a message box: opened by a handler (Button6Click, a Click Me button
//   during a game, a failed "Go") that has changed nothing it has not finished changing;
// - the flash while the shuffle is still to come ("Shuffling Words", StartRecallPhase
//   half-way): the game runs, but the recall controls are hidden and no row is revealed;
// - a verdict flash (Button5Click half-way): the number has moved on, the prompt and the
//   revealed rows not yet;
// - the score dialog (the last Button5Click half-way): the prompt is hidden, all four rows
//   are revealed, the reset is still to come.
// Checks that only hold between handlers are made for the states where they hold, with
// what these half-way states are known to show in their place.
bool Player::Check()
{
    QWidget* input = h_.InputWindow();
    const Kind kind = KindOf(input);
    if (!Expect(kind != Kind::None && kind != Kind::Other, "no known window takes input: " + h_.InputWindowName()))
        return false;
    const bool playing = GameState.playing;

    // Texts: at most 80 characters, every surrogate paired.
    vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5};
    for (vcl::TEdit* edit : edits) {
        const QString text = static_cast<QLineEdit*>(edit->Widget())->text();
        const int length = monkey::CodePoints(text);
        if (!Expect(length <= 80, edit->Name() + " holds " + std::to_string(length) + " characters") ||
            !Expect(monkey::WithoutLoneSurrogates(text) == text, edit->Name() + " holds half a surrogate pair"))
            return false;
    }

    // The radio buttons: one selected; "Go" throughout a game.
    if (!Expect(Form1->RadioButton1->Checked != Form1->RadioButton2->Checked, "not exactly one radio button is selected") ||
        !Expect(!playing || Form1->RadioButton2->Checked, "a game runs without \"Go\" selected"))
        return false;

    // Entry: one row open at most.
    int openRows = 0;
    for (int row = 1; row <= 4; ++row)
        openRows += RowEdit(row)->Visible ? 1 : 0;
    if (!playing && !Expect(openRows <= 1, std::to_string(openRows) + " rows are open during sentence entry"))
        return false;

    // The radio buttons show what is selected.
    for (const vcl::TRadioButton* radio : {Form1->RadioButton1, Form1->RadioButton2}) {
        if (!Expect(static_cast<const QRadioButton*>(radio->Widget())->isChecked() == radio->Checked,
                    radio->Name() + " shows " + (radio->Checked ? "no mark though selected" : "a mark though not selected")))
            return false;
    }

    // Texts change only by the player's input, as predicted input by input, by the shuffle,
    // by the reset and by the answer box's emptying after a verdict.
    boxes_->Settle();
    if (failed_ || !FollowShuffle())
        return false;
    if (!Expect(playing || BoxText(5).isEmpty(), "outside a game the answer box holds \"" + harness::Printable(BoxText(5)) + "\""))
        return false;
    const auto sentences = Sentences();
    const auto hints = Hints();

    // Hints: a closed row shows its sentence's hint; during a game they stay as shuffled.
    for (int row = 1; row <= 4; ++row) {
        const std::size_t i = static_cast<std::size_t>(row - 1);
        if (!RowEdit(row)->Visible && !Expect(hints[i] == rules::Hint(sentences[i]), "the hint of closed row " + std::to_string(row) +
                                                                                         " is not its sentence's: " + Describe()))
            return false;
    }
    if (playing && model_.inGame && !model_.shufflePending &&
        !Expect(hints == model_.hints, "a hint changed during the recall: " + Describe()))
        return false;
    model_.hints = hints;

    // The game: over once "Go" is no longer selected.
    if (model_.inGame && !playing) {
        if (model_.answered == 4 && model_.scoreChecked)
            ++scoredGames_;
        else
            ++abandonedGames_;
        model_.inGame = false;
    }
    if (!Expect(GameState.correctCount == model_.correct, "correctCount is " + std::to_string(GameState.correctCount) +
                                                              ", the monkey counted " + std::to_string(model_.correct) +
                                                              " correct answers"))
        return false;

    // The recall controls, the revealed rows and the prompt, by the dialog that is open (an
    // error box may stand over it). Until the shuffle, the counts of the game before stand.
    const Kind phase = shufflemessage->Widget()->isVisible() ? Kind::Flash : Form4->Widget()->isVisible() ? Kind::Score : kind;
    const int answered = model_.shufflePending ? 0 : model_.answered;
    bool panel = playing, prompt = playing;
    int revealed = playing ? answered : 0;
    if (model_.shufflePending) {
        panel = prompt = false; // the "Shuffling Words" flash, before the shuffle
    } else if (phase == Kind::Flash) {
        revealed = answered - 1; // the verdict comes before the reveal
    } else if (phase == Kind::Score) {
        prompt = false;
    }
    if (!Expect(Form1->Label4->Visible == panel && Form1->Image5->Visible == panel && Form1->Button5->Visible == panel &&
                    Form1->Edit5->Visible == panel && Form1->questionlabel->Visible == prompt,
                "the recall controls do not match the phase (playing " + std::to_string(playing) + "): " + Describe()) ||
        !Expect(Form1->Label9->Visible == !playing, "the banner does not match the phase"))
        return false;
    if (playing) {
        if (!Expect(GameState.currentNumber == answered + 1, "currentNumber is " + std::to_string(GameState.currentNumber) +
                                                                 " after " + std::to_string(answered) + " answers"))
            return false;
        for (int row = 1; row <= 4; ++row) {
            if (!Expect(RowEdit(row)->Visible == (row <= revealed), "row " + std::to_string(row) + " is " +
                                                                        (RowEdit(row)->Visible ? "shown" : "hidden") +
                                                                        " after " + std::to_string(answered) + " answers"))
                return false;
        }
        // During the verdict the prompt still asks for the number just answered.
        const int number = GameState.currentNumber - (phase == Kind::Flash && !model_.shufflePending ? 1 : 0);
        if (prompt && number >= 1 && number <= 4) {
            const Prompt& looks = Prompts[number - 1];
            if (!Expect(Form1->questionlabel->Caption() == looks.caption && Form1->questionlabel->Color == looks.color &&
                            Form1->questionlabel->Font->Color == looks.fontColor,
                        "the prompt reads \"" + Form1->questionlabel->Caption() + "\" for number " + std::to_string(number)))
                return false;
        }
    }

    // After a verdict the answer box is empty and has the focus for the next number.
    if (freshAnswer_ && boxes_->Inputs() == eventsAtVerdict_ && kind == Kind::Main &&
        !Expect(Form1->Edit5->Text().empty() && Form1->Edit5->Focused(), "after the verdict the answer box holds \"" +
                                                                          harness::Printable(Form1->Edit5->Text()) + "\"" +
                                                                          (Form1->Edit5->Focused() ? std::string() : " without the focus, which is at " + FocusName())))
        return false;
    freshAnswer_ = false;

    // The dialogs.
    if (kind == Kind::Score) {
        const std::string expected = Scores[std::min(model_.correct, 4)];
        if (!Expect(model_.answered == 4, "the score is shown after " + std::to_string(model_.answered) + " answers") ||
            !Expect(Form4->Label1->Caption() == expected, "the score reads \"" + Form4->Label1->Caption() + "\", the monkey counted \"" +
                                                              expected + "\""))
            return false;
        model_.scoreChecked = true;
    }
    if (!Expect(Form3->Memo1->Lines->Text() == instructions_, "the instructions changed"))
        return false;
    if (kind == Kind::Help && model_.freshHelp) {
        model_.freshHelp = false;
        auto* memo = static_cast<QPlainTextEdit*>(Form3->Memo1->Widget());
        if (!Expect(Form3->Memo1->SelStart == 0 && Form3->Memo1->SelLength == 0 && memo->verticalScrollBar()->value() == 0,
                    "the help does not start at its first line"))
            return false;
    }
    return true;
}

// The row the queued click opened, at the next step, once all of it has arrived.
bool Player::CheckQueuedRow()
{
    const int row = expectRow_;
    expectRow_ = 0;
    // Something else comes between: the step comes at once, before all of it has arrived, or
    // the system has refused the spring-back its timer.
    if (row == 0 || vcl::InputGate::Instance()->Waiting() > 0 || KindOf(h_.InputWindow()) != Kind::Main ||
        refusing_ > 0)
        return true;
    const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
    for (int r = 1; r <= 4; ++r) {
        if (!Expect(edits[r - 1]->Visible() == (r == row),
                    "the click on row " + std::to_string(row) + "'s button queued behind the Return that closed "
                    "the message box was not handled once: row " + std::to_string(r) + " is " +
                    (edits[r - 1]->Visible() ? "open" : "closed")))
            return false;
    }
    // The letter replaces the text the box selects as it opens, or goes in at the cursor.
    const std::string text = edits[row - 1]->Text();
    return Expect(text == "q" || text == "q" + rowTextBefore_ || text == rowTextBefore_ + "q",
                  "the letter queued behind the click on row " + std::to_string(row) + "'s button left \"" +
                      harness::Printable(text) + "\" in its box, which held \"" +
                      harness::Printable(rowTextBefore_) + "\"");
}

} // namespace monkey
