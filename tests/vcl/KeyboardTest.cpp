// The keyboard of a form: tab order, Enter and the default button, the arrow keys among radio
// buttons, access keys, and the focus when a window becomes active.

#include "LayerFixture.h"
#include "SystemInput.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

std::string Focused(const vcl::TForm* form)
{
    const vcl::TWinControl* control = form->ActiveControl();
    return control ? control->Name() : "none";
}

template <class T>
T* Find(const vcl::TForm* form, const std::string& name)
{
    for (int i = 0; i < form->ComponentCount; ++i)
        if (form->Components[i]->Name() == name)
            if (auto* found = dynamic_cast<T*>(form->Components[i]))
                return found;
    ADD_FAILURE() << "no " << name;
    return nullptr;
}

std::string Checked(const vcl::TForm* form)
{
    std::string checked;
    for (int i = 0; i < form->ComponentCount; ++i)
        if (auto* radio = dynamic_cast<vcl::TRadioButton*>(form->Components[i]); radio && radio->Checked) {
            if (!checked.empty())
                checked += ' ';
            checked += radio->Name();
        }
    return checked.empty() ? "none" : checked;
}

} // namespace

TEST_F(LayerTest, TabWalksTheVisibleTabStopsInTabOrder)
{
    form->Edit2->Visible = false;
    std::vector<std::string> forward, backward;
    h.Do("start", [&] { EXPECT_EQ(Focused(form), "Button1"); });
    for (int i = 0; i < 6; ++i)
        h.Press(Qt::Key_Tab).Do("note", [&] { forward.push_back(Focused(form)); });
    for (int i = 0; i < 3; ++i)
        h.Press(Qt::Key_Tab, Qt::ShiftModifier).Do("note", [&] { backward.push_back(Focused(form)); });
    h.Play();
    // RadioButton2 is no tab stop while unchecked; the hidden Edit2 is skipped.
    EXPECT_EQ(forward, (std::vector<std::string>{"Edit1", "RadioButton1", "Button2", "Memo1", "Button1", "Edit1"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"Button1", "Memo1", "Button2"}));
}

TEST_F(LayerTest, EnterClicksTheFocusedButtonOrTheVisibleDefault)
{
    h.Press(Qt::Key_Return)                           // Button1 has the focus
        .Click(form->Edit1).Press(Qt::Key_Enter)       // the default, Button2
        .Click(form->RadioButton1).Press(Qt::Key_Return)
        .Do("hide the default", [&] { form->Button2->Visible = false; })
        .Click(form->Edit1).Press(Qt::Key_Return)      // nothing
        .Do("show it", [&] { form->Button2->Visible = true; })
        .Click(form->Edit1).Compose("e").Press(Qt::Key_Return) // confirms the composition only
        .Click(form->Memo1).Press(Qt::Key_Return);
    h.Play();
    EXPECT_EQ(form->events, (std::vector<std::string>{"Button1", "Button2", "Button2"}));
}

TEST_F(LayerTest, AccessKeysWorkWithAltAndAloneOnAButton)
{
    h.Press(Qt::Key_K, Qt::AltModifier)          // O&k from anywhere
        .Do("focus Button1", [&] { form->Button1->SetFocus(); })
        .Press(Qt::Key_K) // alone, while a button has the focus
        .Do("focus stays", [&] { EXPECT_EQ(Focused(form), "Button1"); })
        .Click(form->Edit1).Type("kp")            // typed into the edit box
        .Press(Qt::Key_P, Qt::AltModifier)
        .Press(Qt::Key_Q, Qt::AltModifier);       // no such key: nothing
    h.Play();
    EXPECT_EQ(form->events, (std::vector<std::string>{"Button2", "Button2", "Button1"}));
    EXPECT_EQ(form->Edit1->Text(), "kp");
}

TEST_F(LayerTest, SpaceClicksTheFocusedButton)
{
    h.Press(Qt::Key_Space);
    h.Play();
    EXPECT_EQ(form->events, (std::vector<std::string>{"Button1"}));
}

// ---- keys in a table ------------------------------------------------------------------------

struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int repeats = 0; // auto-repeats while the key is held
};

struct KeyCase {
    const char* name;
    const char* checked;           // the radio button checked before
    const char* focus;             // the control focused before
    const char* hidden;            // a control hidden before, or ""
    std::vector<Stroke> keys;
    std::vector<std::string> events; // the handlers run
    const char* focusAfter;
    const char* checkedAfter;
    const char* typed;               // Edit1's text afterwards
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The sample form with a third radio button, last in tab order.
class KeyTableTest : public LayerTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    KeyTableTest()
    {
        auto* radio = new vcl::TRadioButton(form);
        radio->Name = "RadioButton3";
        radio->SetBounds(8, 290, 150, 17);
        radio->Caption = "Three";
        radio->TabOrder = 7;
        radio->OnClick = [this](vcl::TObject*) { form->events.push_back("RadioButton3"); };
        radio->Widget()->show(); // created on a form already shown
    }
};

TEST_P(KeyTableTest, KeysDoWhatThePlatformDid)
{
    const KeyCase& c = GetParam();
    Find<vcl::TRadioButton>(form, c.checked)->Checked = true;
    if (*c.hidden)
        Find<vcl::TControl>(form, c.hidden)->Visible = false;
    form->events.clear();
    h.Do("focus", [&] { Find<vcl::TWinControl>(form, c.focus)->SetFocus(); });
    for (const Stroke& stroke : c.keys) {
        if (stroke.repeats > 0)
            h.Hold(stroke.key, stroke.modifiers, stroke.repeats);
        else
            h.Press(stroke.key, stroke.modifiers);
    }
    h.Play();
    EXPECT_EQ(form->events, c.events);
    EXPECT_EQ(Focused(form), c.focusAfter);
    EXPECT_EQ(Checked(form), c.checkedAfter);
    EXPECT_EQ(form->Edit1->Text(), c.typed);
}

constexpr auto Alt = Qt::AltModifier;
constexpr auto Shift = Qt::ShiftModifier;
const std::string R1 = "RadioButton1 other=off", R2 = "RadioButton2 other=off", R3 = "RadioButton3";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        // The arrow keys move the focus and the check; Down and Right forward, Up and Left back.
        KeyCase{"down_checks_the_next", "RadioButton1", "RadioButton1", "", {{Qt::Key_Down}}, {R2},
                "RadioButton2", "RadioButton2", ""},
        KeyCase{"right_checks_the_next", "RadioButton1", "RadioButton1", "", {{Qt::Key_Right}}, {R2},
                "RadioButton2", "RadioButton2", ""},
        KeyCase{"up_from_the_first_wraps_to_the_last", "RadioButton1", "RadioButton1", "", {{Qt::Key_Up}}, {R3},
                "RadioButton3", "RadioButton3", ""},
        KeyCase{"left_from_the_first_wraps_to_the_last", "RadioButton1", "RadioButton1", "", {{Qt::Key_Left}},
                {R3}, "RadioButton3", "RadioButton3", ""},
        KeyCase{"down_from_the_last_wraps_to_the_first", "RadioButton3", "RadioButton3", "", {{Qt::Key_Down}},
                {R1}, "RadioButton1", "RadioButton1", ""},
        KeyCase{"up_checks_the_previous", "RadioButton2", "RadioButton2", "", {{Qt::Key_Up}}, {R1},
                "RadioButton1", "RadioButton1", ""},
        KeyCase{"each_arrow_runs_its_click", "RadioButton1", "RadioButton1", "",
                {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Left}}, {R2, R3, R2}, "RadioButton2", "RadioButton2",
                ""},
        KeyCase{"a_hidden_radio_button_is_passed_over", "RadioButton1", "RadioButton1", "RadioButton2",
                {{Qt::Key_Down}}, {R3}, "RadioButton3", "RadioButton3", ""},
        KeyCase{"from_a_focused_unchecked_one", "RadioButton1", "RadioButton2", "", {{Qt::Key_Down}}, {R3},
                "RadioButton3", "RadioButton3", ""},
        KeyCase{"ctrl_arrow_does_nothing", "RadioButton1", "RadioButton1", "",
                {{Qt::Key_Down, Qt::ControlModifier}}, {}, "RadioButton1", "RadioButton1", ""},
        KeyCase{"arrows_in_an_edit_box_check_nothing", "RadioButton1", "Edit1", "", {{Qt::Key_Down}, {Qt::Key_Up}},
                {}, "Edit1", "RadioButton1", ""},
        KeyCase{"an_arrow_on_a_button_moves_to_the_next_stop_only", "RadioButton1", "Button1", "",
                {{Qt::Key_Down}}, {}, "Edit1", "RadioButton1", ""},
        // Space checks the focused radio button; on the checked one it does nothing.
        KeyCase{"space_checks_the_focused_one", "RadioButton1", "RadioButton2", "", {{Qt::Key_Space}}, {R2},
                "RadioButton2", "RadioButton2", ""},
        KeyCase{"space_on_the_checked_one_does_nothing", "RadioButton1", "RadioButton1", "", {{Qt::Key_Space}},
                {}, "RadioButton1", "RadioButton1", ""},
        // An access key clicks once however long it is held, types nothing and moves no focus.
        KeyCase{"alt_key_held_in_an_edit_box", "RadioButton1", "Edit1", "", {{Qt::Key_K, Alt, 3}}, {"Button2"},
                "Edit1", "RadioButton1", ""},
        KeyCase{"alt_shift_key_held_in_an_edit_box", "RadioButton1", "Edit1", "", {{Qt::Key_K, Alt | Shift, 3}},
                {"Button2"}, "Edit1", "RadioButton1", ""},
        KeyCase{"key_alone_held_on_a_button", "RadioButton1", "Button1", "", {{Qt::Key_K, {}, 3}}, {"Button2"},
                "Button1", "RadioButton1", ""},
        // A held Enter or Space presses a button once; a held letter repeats in a box.
        KeyCase{"enter_held_in_an_edit_box", "RadioButton1", "Edit1", "", {{Qt::Key_Return, {}, 5}}, {"Button2"},
                "Edit1", "RadioButton1", ""},
        KeyCase{"enter_held_on_a_button", "RadioButton1", "Button1", "", {{Qt::Key_Return, {}, 5}}, {"Button1"},
                "Button1", "RadioButton1", ""},
        KeyCase{"space_held_on_a_button", "RadioButton1", "Button1", "", {{Qt::Key_Space, {}, 5}}, {"Button1"},
                "Button1", "RadioButton1", ""},
        KeyCase{"letter_held_in_an_edit_box", "RadioButton1", "Edit1", "", {{Qt::Key_A, {}, 3}}, {},
                "Edit1", "RadioButton1", "aaaa"},
        KeyCase{"shift_key_alone_on_a_button", "RadioButton1", "Button1", "", {{Qt::Key_K, Shift}}, {"Button2"},
                "Button1", "RadioButton1", ""},
        KeyCase{"alt_key_on_a_radio_button", "RadioButton1", "RadioButton1", "", {{Qt::Key_P, Alt}}, {"Button1"},
                "RadioButton1", "RadioButton1", ""},
        KeyCase{"alt_key_of_no_button_types_nothing", "RadioButton1", "Edit1", "", {{Qt::Key_Q, Alt, 2}}, {},
                "Edit1", "RadioButton1", ""},
        KeyCase{"key_alone_in_an_edit_box_is_typed", "RadioButton1", "Edit1", "", {{Qt::Key_K, {}, 2}}, {},
                "Edit1", "RadioButton1", "kkk"},
        KeyCase{"the_key_types_again_once_released", "RadioButton1", "Edit1", "",
                {{Qt::Key_K, Alt, 2}, {Qt::Key_K}}, {"Button2"}, "Edit1", "RadioButton1", "k"},
        KeyCase{"access_key_of_a_hidden_button_types_nothing", "RadioButton1", "Edit1", "Button2",
                {{Qt::Key_K, Alt, 1}}, {}, "Edit1", "RadioButton1", ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// ---- keys that open and close windows ---------------------------------------------------------

namespace {

// A dialog like the help window: a text box first in tab order, then its Exit button.
class TTwoStopDialog : public vcl::TForm {
public:
    vcl::TMemo* Memo1;
    vcl::TButton* Button1;

    explicit TTwoStopDialog(vcl::TComponent* owner) : vcl::TForm(owner)
    {
        Name = "TwoStopDialog";
        BorderStyle = vcl::bsDialog;
        SetBounds(60, 60, 300, 200);
        Caption = "Two stops";
        Memo1 = new vcl::TMemo(this);
        Memo1->Name = "Memo1";
        Memo1->SetBounds(8, 50, 280, 100);
        Memo1->ReadOnly = true;
        Memo1->TabOrder = 0;
        Button1 = new vcl::TButton(this);
        Button1->Name = "Button1";
        Button1->SetBounds(200, 8, 89, 33);
        Button1->Caption = "E&xit";
        Button1->TabOrder = 1;
        Button1->OnClick = [this](vcl::TObject*) { Close(); };
    }
};

} // namespace

TEST_F(LayerTest, AHeldKeyThatClosesADialogTypesNothingInTheWindowBehind)
{
    int showings = 0;
    form->Button1->OnClick = [&](vcl::TObject*) {
        ++showings;
        dialog->ShowModal();
    };
    h.Click(form->Edit1)
        .Hold(Qt::Key_P, Qt::AltModifier, 3) // opens the dialog once; the repeats reach the dialog
        .In(dialog)
        .Do("open", [&] { EXPECT_EQ(Focused(dialog), "DialogButton"); })
        .Now()
        .Hold(Qt::Key_X, Qt::NoModifier, 4); // closes it; the repeats come after, in Edit1
    h.Play();
    EXPECT_EQ(showings, 1);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_EQ(Focused(form), "Edit1");
    EXPECT_EQ(form->Edit1->Text(), "");
}

// The key that clicked a dialog's button through its access key is used up until it is let go,
// wherever it is let go: in the window behind, after the dialog has gone, or where the program
// does not see it (another program's window). A new press of it is the player's own, and a held
// one then repeats in the box as usual.
TEST_F(LayerTest, AnAccessKeyLetGoAnywhereTypesAgainWhenPressedAnew)
{
    for (const bool releaseSeen : {true, false}) {
        SCOPED_TRACE(releaseSeen ? "let go in the window behind" : "let go where the program does not see it");
        form->Edit1->Text = "";
        form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
        h.Click(form->Edit1)
            .Press(Qt::Key_P, Qt::AltModifier)
            .In(dialog)
            .Do("x on the focused Exit closes the dialog", [&] {
                harness::input::Key(dialog->Widget()->windowHandle(), QEvent::KeyPress, Qt::Key_X);
                if (releaseSeen)
                    harness::input::Key(form->Widget()->windowHandle(), QEvent::KeyRelease, Qt::Key_X);
                harness::input::Deliver();
            })
            .In(form)
            .Hold(Qt::Key_X, Qt::NoModifier, 3);
        h.Play();
        EXPECT_FALSE(dialog->Visible);
        EXPECT_EQ(form->Edit1->Text(), "xxxx");
    }
}

// A held Enter that closes a dialog presses nothing in the window behind, where the focus goes
// back to a button: its repeats type into boxes but press no button.
TEST_F(LayerTest, AHeldEnterThatClosesADialogPressesNothingBehind)
{
    int showings = 0;
    form->Button1->OnClick = [&](vcl::TObject*) {
        ++showings;
        form->events.push_back("Button1");
        dialog->ShowModal();
    };
    h.Click(form->Button1).In(dialog).Hold(Qt::Key_Return, Qt::NoModifier, 6);
    h.Play();
    EXPECT_EQ(showings, 1);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_EQ(form->events, (std::vector<std::string>{"Button1"}));
}

TEST_F(LayerTest, ADialogClosedByItsAccessKeyOpensAgainOnItsFirstTabStop)
{
    TTwoStopDialog* help = nullptr;
    app->CreateForm(help);
    int showings = 0;
    form->Button1->OnClick = [&](vcl::TObject*) {
        ++showings;
        help->ShowModal();
    };
    std::vector<std::string> focusAtOpening;
    auto note = [&] { focusAtOpening.push_back(Focused(help)); };
    h.Press(Qt::Key_Return)
        .In(help).Do("first showing", note)
        .In(help).Press(Qt::Key_X, Qt::AltModifier)
        .Press(Qt::Key_Return)
        .In(help).Do("second showing", note)
        .In(help).Press(Qt::Key_Return) // in the text box: no button
        .In(help).Do("still open", [&] { EXPECT_TRUE(help->Visible); })
        .In(help).Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(focusAtOpening, (std::vector<std::string>{"Memo1", "Memo1"}));
}

// Another program's window takes the activation and gives it back.
TEST_F(LayerTest, ComingBackFromAnotherWindowFocusesTheFirstTabStopWhenNoControlHasTheFocus)
{
    QWidget other;
    other.setGeometry(300, 300, 100, 50);
    auto away = [&] {
        other.show();
        other.activateWindow();
        QCoreApplication::processEvents();
        ASSERT_FALSE(form->Widget()->isActiveWindow());
    };
    auto back = [&] {
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->Widget()->isActiveWindow());
    };
    std::vector<std::string> seen;
    h.Click(form->Edit2)
        .Do("hide the focused box", [&] { form->Edit2->Visible = false; })
        .Do("no control focused", [&] { seen.push_back(Focused(form)); })
        .Do("away", away)
        .Do("back", back)
        .Do("note", [&] { seen.push_back(Focused(form)); })
        .Do("focus Edit1", [&] { form->Edit1->SetFocus(); })
        .Do("away", away)
        .Do("back", back)
        .Do("note", [&] { seen.push_back(Focused(form)); });
    h.Play();
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "Button1", "Edit1"}));
}
