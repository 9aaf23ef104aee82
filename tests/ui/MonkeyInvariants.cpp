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
#include <iterator>

namespace monkey {

namespace {

constexpr unsigned Bit(Phase phase) { return 1u << static_cast<unsigned>(phase); }
constexpr unsigned AnyPhase = Bit(Phase::Entry) | Bit(Phase::Shuffling) | Bit(Phase::Recall) | Bit(Phase::Verdict) |
                              Bit(Phase::Score);

// What the main window shows in each phase: the recall controls (the picture, "Enter Match", the
// answer box and its button), the prompt, the banner of sentence entry, the rows revealed (the
// answers given less revealedBehind; -1: not judged, the player opens them) and the number the
// prompt asks for (currentNumber less promptBehind).
struct Looks {
    Phase phase;
    bool panel, prompt, banner;
    int revealedBehind, promptBehind;
};
const Looks PhaseLooks[] = {
    {Phase::Entry, false, false, true, -1, 0},
    // The "Shuffling Words" flash, before the shuffle: no answer yet, whatever the game before
    // counted.
    {Phase::Shuffling, false, false, false, 0, 0},
    {Phase::Recall, true, true, false, 0, 0},
    // A verdict comes before the reveal, and the prompt still asks for the number just answered.
    {Phase::Verdict, true, true, false, 1, 1},
    {Phase::Score, true, false, false, 0, 0},
};

} // namespace

// The phase of the game, by the dialog that is open (an error box may stand over it). The window
// that takes input tells how far the running handlers are:
// - the main window: no handler is running;
// - the help dialog, or a message box: opened by a handler (Button6Click, a Click Me button
//   during a game, a failed "Go") that has changed nothing it has not finished changing;
// - the flash while the shuffle is still to come ("Shuffling Words", StartRecallPhase
//   half-way): the game runs, but the recall controls are hidden and no row is revealed;
// - a verdict flash (Button5Click half-way): the number has moved on, the prompt and the
//   revealed rows not yet;
// - the score dialog (the last Button5Click half-way): the prompt is hidden, all four rows
//   are revealed, the reset is still to come.
Phase Player::PhaseNow() const
{
    if (!GameState.playing)
        return Phase::Entry;
    if (model_.shufflePending)
        return Phase::Shuffling;
    if (shufflemessage->Widget()->isVisible())
        return Phase::Verdict;
    if (Form4->Widget()->isVisible())
        return Phase::Score;
    return Phase::Recall;
}

// The invariants, checked at the start of every step, that is whenever the program waits for
// input, in this order, each in the phases where it holds (and for the window that takes input
// it names), with what the half-way states of the phases are known to show in their place. The
// model is brought up to date among them, where the checks after it need it.
bool Player::Check()
{
    struct Invariant {
        unsigned phases;
        Kind window; // Kind::None: whichever takes input
        bool (Player::*holds)(Phase phase, Kind window);
    };
    static const Invariant invariants[] = {
        {AnyPhase, Kind::None, &Player::TextsFit},
        {AnyPhase, Kind::None, &Player::OneRadioSelected},
        {Bit(Phase::Entry), Kind::None, &Player::OneRowOpen},
        {AnyPhase, Kind::None, &Player::RadiosShowTheirSelection},
        {AnyPhase, Kind::None, &Player::TextsAsPredicted},
        {Bit(Phase::Entry), Kind::None, &Player::AnswerBoxEmpty},
        {AnyPhase, Kind::None, &Player::HintsHold},
        {AnyPhase, Kind::None, &Player::CorrectAnswersCounted},
        {AnyPhase, Kind::None, &Player::LooksOfThePhase},
        {AnyPhase, Kind::None, &Player::AnswerBoxFreshAfterAVerdict},
        {AnyPhase, Kind::Score, &Player::ScoreAsCounted},
        {AnyPhase, Kind::None, &Player::InstructionsUnchanged},
        {AnyPhase, Kind::Help, &Player::HelpFromItsStart},
    };
    const Kind window = KindOf(h_.InputWindow());
    if (!Expect(window != Kind::None && window != Kind::Other, "no known window takes input: " + h_.InputWindowName()))
        return false;
    for (const Invariant& invariant : invariants) {
        const Phase phase = PhaseNow(); // the model may have moved on with the check before
        if ((invariant.phases & Bit(phase)) != 0 && (invariant.window == Kind::None || invariant.window == window) &&
            !(this->*invariant.holds)(phase, window))
            return false;
    }
    return true;
}

// Texts: at most 80 characters, every surrogate paired.
bool Player::TextsFit(Phase, Kind)
{
    vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5};
    for (vcl::TEdit* edit : edits) {
        const QString text = static_cast<QLineEdit*>(edit->Widget())->text();
        const int length = monkey::CodePoints(text);
        if (!Expect(length <= 80, edit->Name() + " holds " + std::to_string(length) + " characters") ||
            !Expect(monkey::WithoutLoneSurrogates(text) == text, edit->Name() + " holds half a surrogate pair"))
            return false;
    }
    return true;
}

// The radio buttons: one selected; "Go" throughout a game.
bool Player::OneRadioSelected(Phase, Kind)
{
    return Expect(Form1->RadioButton1->Checked != Form1->RadioButton2->Checked, "not exactly one radio button is selected") &&
           Expect(!GameState.playing || Form1->RadioButton2->Checked, "a game runs without \"Go\" selected");
}

// Entry: one row open at most.
bool Player::OneRowOpen(Phase, Kind)
{
    int openRows = 0;
    for (int row = 1; row <= 4; ++row)
        openRows += RowEdit(row)->Visible ? 1 : 0;
    return Expect(openRows <= 1, std::to_string(openRows) + " rows are open during sentence entry");
}

// The radio buttons show what is selected.
bool Player::RadiosShowTheirSelection(Phase, Kind)
{
    for (const vcl::TRadioButton* radio : {Form1->RadioButton1, Form1->RadioButton2}) {
        if (!Expect(static_cast<const QRadioButton*>(radio->Widget())->isChecked() == radio->Checked,
                    radio->Name() + " shows " + (radio->Checked ? "no mark though selected" : "a mark though not selected")))
            return false;
    }
    return true;
}

// Texts change only by the player's input, as predicted input by input, by the shuffle, by the
// reset and by the answer box's emptying after a verdict. The model follows them.
bool Player::TextsAsPredicted(Phase, Kind)
{
    boxes_->Settle();
    return !failed_ && FollowShuffle();
}

bool Player::AnswerBoxEmpty(Phase, Kind)
{
    return Expect(BoxText(5).isEmpty(), "outside a game the answer box holds \"" + harness::Printable(BoxText(5)) + "\"");
}

// Hints: a closed row shows its sentence's hint; during a game they stay as shuffled.
bool Player::HintsHold(Phase, Kind)
{
    const auto sentences = Sentences();
    const auto hints = Hints();
    for (int row = 1; row <= 4; ++row) {
        const std::size_t i = static_cast<std::size_t>(row - 1);
        if (!RowEdit(row)->Visible && !Expect(hints[i] == rules::Hint(sentences[i]), "the hint of closed row " + std::to_string(row) +
                                                                                         " is not its sentence's: " + Describe()))
            return false;
    }
    if (GameState.playing && model_.inGame && !model_.shufflePending &&
        !Expect(hints == model_.hints, "a hint changed during the recall: " + Describe()))
        return false;
    model_.hints = hints;
    return true;
}

// The game is over once "Go" is no longer selected; its count of correct answers is the model's.
bool Player::CorrectAnswersCounted(Phase, Kind)
{
    if (model_.inGame && !GameState.playing) {
        if (model_.answered == 4 && model_.scoreChecked)
            ++scoredGames_;
        else
            ++abandonedGames_;
        model_.inGame = false;
    }
    return Expect(GameState.correctCount == model_.correct, "correctCount is " + std::to_string(GameState.correctCount) +
                                                                ", the monkey counted " + std::to_string(model_.correct) +
                                                                " correct answers");
}

// The recall controls, the banner, the revealed rows and the prompt, as the phase shows them.
bool Player::LooksOfThePhase(Phase phase, Kind)
{
    const Looks& looks = *std::find_if(std::begin(PhaseLooks), std::end(PhaseLooks),
                                       [phase](const Looks& l) { return l.phase == phase; });
    const bool playing = GameState.playing;
    if (!Expect(Form1->Label4->Visible == looks.panel && Form1->Image5->Visible == looks.panel &&
                    Form1->Button5->Visible == looks.panel && Form1->Edit5->Visible == looks.panel &&
                    Form1->questionlabel->Visible == looks.prompt,
                "the recall controls do not match the phase (playing " + std::to_string(playing) + "): " + Describe()) ||
        !Expect(Form1->Label9->Visible == looks.banner, "the banner does not match the phase"))
        return false;
    if (looks.revealedBehind < 0)
        return true;
    const int answered = model_.shufflePending ? 0 : model_.answered;
    if (!Expect(GameState.currentNumber == answered + 1, "currentNumber is " + std::to_string(GameState.currentNumber) +
                                                             " after " + std::to_string(answered) + " answers"))
        return false;
    const int revealed = answered - looks.revealedBehind;
    for (int row = 1; row <= 4; ++row) {
        if (!Expect(RowEdit(row)->Visible == (row <= revealed), "row " + std::to_string(row) + " is " +
                                                                    (RowEdit(row)->Visible ? "shown" : "hidden") +
                                                                    " after " + std::to_string(answered) + " answers"))
            return false;
    }
    const int number = GameState.currentNumber - looks.promptBehind;
    if (!looks.prompt || number < 1 || number > 4)
        return true;
    const Prompt& prompt = Prompts[number - 1];
    return Expect(Form1->questionlabel->Caption() == prompt.caption && Form1->questionlabel->Color == prompt.color &&
                      Form1->questionlabel->Font->Color == prompt.fontColor,
                  "the prompt reads \"" + Form1->questionlabel->Caption() + "\" for number " + std::to_string(number));
}

// After a verdict the answer box is empty and has the focus for the next number.
bool Player::AnswerBoxFreshAfterAVerdict(Phase, Kind window)
{
    const bool fresh = freshAnswer_ && boxes_->Inputs() == eventsAtVerdict_ && window == Kind::Main;
    freshAnswer_ = false;
    return !fresh || Expect(Form1->Edit5->Text().empty() && Form1->Edit5->Focused(),
                            "after the verdict the answer box holds \"" + harness::Printable(Form1->Edit5->Text()) + "\"" +
                                (Form1->Edit5->Focused() ? std::string() : " without the focus, which is at " + FocusName()));
}

bool Player::ScoreAsCounted(Phase, Kind)
{
    const std::string expected = Scores[std::min(model_.correct, 4)];
    if (!Expect(model_.answered == 4, "the score is shown after " + std::to_string(model_.answered) + " answers") ||
        !Expect(Form4->Label1->Caption() == expected, "the score reads \"" + Form4->Label1->Caption() + "\", the monkey counted \"" +
                                                          expected + "\""))
        return false;
    model_.scoreChecked = true;
    return true;
}

bool Player::InstructionsUnchanged(Phase, Kind)
{
    return Expect(Form3->Memo1->Lines->Text() == instructions_, "the instructions changed");
}

// The help, just shown, starts at its first line.
bool Player::HelpFromItsStart(Phase, Kind)
{
    if (!model_.freshHelp)
        return true;
    model_.freshHelp = false;
    auto* memo = static_cast<QPlainTextEdit*>(Form3->Memo1->Widget());
    return Expect(Form3->Memo1->SelStart == 0 && Form3->Memo1->SelLength == 0 && memo->verticalScrollBar()->value() == 0,
                  "the help does not start at its first line");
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
