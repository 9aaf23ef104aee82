// The keyboard of a form: tab order, Enter and the default button, access keys.

#include "LayerFixture.h"

namespace {
std::string Focused(const vcl::TForm* form)
{
    const vcl::TWinControl* control = form->ActiveControl();
    return control ? control->Name() : "none";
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
        .Do("focus moved", [&] { EXPECT_EQ(Focused(form), "Button2"); })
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
