// The one road of input: what waits at the gate comes on in the order it came, all of it, once.

#include "LayerFixture.h"
#include "SystemInput.h"

#include "InputGate.h"

#include <QWidget>
#include <QWindow>

#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Keys pressed in one go and released after, so that a swap of any two of them shows in the
// text they type.
void PressThenRelease(QWindow* window, std::initializer_list<Qt::Key> keys)
{
    for (const Qt::Key key : keys)
        harness::input::Key(window, QEvent::KeyPress, key);
    for (const Qt::Key key : keys)
        harness::input::Key(window, QEvent::KeyRelease, key);
    harness::input::Deliver();
}

} // namespace

// While something holds the input (a timer that finishes what a handler began), keys from the
// window system and input of another road (a screen reader's edit) wait; once it lets go they
// come on in their order, each once.
TEST_F(LayerTest, HeldInputComesInItsOrderOnceWhenLetGo)
{
    const int holder = 0;
    vcl::InputGate* gate = vcl::InputGate::Instance();
    ASSERT_NE(gate, nullptr);
    h.Click(form->Edit1)
        .Do("hold, type and edit", [&] {
            gate->Hold(&holder);
            QWindow* window = form->Widget()->windowHandle();
            PressThenRelease(window, {Qt::Key_A, Qt::Key_B, Qt::Key_C});
            gate->Submit([&] { form->Edit1->Text = form->Edit1->Text() + "!"; });
            PressThenRelease(window, {Qt::Key_D, Qt::Key_E});
            EXPECT_EQ(form->Edit1->Text(), "") << "input went past the holder";
            EXPECT_EQ(gate->Waiting(), 11);
            gate->LetGo(&holder);
        })
        .Do("look", [&] {
            EXPECT_EQ(form->Edit1->Text(), "abc!de");
            EXPECT_EQ(gate->Waiting(), 0);
        });
    h.Play();
}

// Clicks that wait come on where they were made, each on its own control, in their order, also
// when the pointer has gone elsewhere since.
TEST_F(LayerTest, HeldClicksComeOnWhereTheyWereMade)
{
    const int holder = 0;
    vcl::InputGate* gate = vcl::InputGate::Instance();
    ASSERT_NE(gate, nullptr);
    h.Do("hold and click three controls", [&] {
         gate->Hold(&holder);
         QWidget* window = form->Widget();
         for (const vcl::TControl* control :
              {(vcl::TControl*)form->Button1, (vcl::TControl*)form->RadioButton2, (vcl::TControl*)form->Button2}) {
             QWidget* widget = control->Widget();
             harness::input::Click(window->windowHandle(), widget->mapTo(window, widget->rect().center()));
         }
         harness::input::Deliver();
         EXPECT_TRUE(form->events.empty()) << "a click went past the holder";
         // Each press and release, and what Qt makes of them at the windows' events (the pointer's
         // coming and its moves).
         EXPECT_GE(gate->Waiting(), 6);
         gate->LetGo(&holder);
     }).Do("look", [&] {
        EXPECT_EQ(form->events, (std::vector<std::string>{"Button1", "RadioButton2 other=off", "Button2"}));
        EXPECT_EQ(gate->Waiting(), 0);
    });
    h.Play();
}

// Input that comes once a modal showing has its result waits until the showing has returned; then
// it goes on in its order, to the window that takes input by then: keys typed into the closing
// dialog go to the edit box behind it.
TEST_F(LayerTest, InputBehindAClosingModalWindowComesAfterItInItsOrder)
{
    vcl::InputGate* gate = vcl::InputGate::Instance();
    ASSERT_NE(gate, nullptr);
    std::string textWhileClosing = "?";
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    dialog->Button1->OnClick = [&](vcl::TObject*) {
        dialog->ModalResult = vcl::mrOk;
        PressThenRelease(dialog->Widget()->windowHandle(), {Qt::Key_X, Qt::Key_Y, Qt::Key_Z});
        textWhileClosing = form->Edit1->Text();
    };
    // Alt+P clicks the form's button with the focus left in the edit box.
    h.Click(form->Edit1)
        .Press(Qt::Key_P, Qt::AltModifier)
        .In(dialog)
        .Click(dialog->Button1)
        .Do("look", [&] {
            EXPECT_EQ(textWhileClosing, "");
            EXPECT_EQ(form->Edit1->Text(), "xyz");
            EXPECT_EQ(gate->Waiting(), 0);
        });
    h.Play();
}

// Input meant for a window that a modal one blocks, sent there while the modal window is up. In
// front of Qt's window system handling the gate sees it: a key goes to the modal window, where
// the keyboard's focus is, and a press brings the modal window forward. The gate's door on Qt's
// public API never sees it: Qt drops it before any window gets it, and the modal window stays as
// it was. Either way the window behind takes none of it.
TEST_F(LayerTest, InputMeantForAWindowThatAModalOneBlocks)
{
    const bool seen = vcl::InputGate::SeesBlockedWindowsInput();
    if (!seen)
        std::cout << "The input gate's door is on Qt's public API: input meant for a window that a modal one "
                     "blocks is dropped by Qt, and checked for that (docs/qt-private-api.md).\n";
    vcl::InputGate* gate = vcl::InputGate::Instance();
    ASSERT_NE(gate, nullptr);
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    QWindow* main = form->Widget()->windowHandle();
    ASSERT_NE(main, nullptr);
    const QPoint box = form->Edit1->Widget()->mapTo(form->Widget(), form->Edit1->Widget()->rect().center());
    const auto nothingBehind = [&] {
        EXPECT_EQ(form->Edit1->Text(), "");
        EXPECT_EQ(form->ActiveControl(), form->Button1);
        EXPECT_EQ(gate->Waiting(), 0);
    };

    // x, the access key of the dialog's focused button, pressed in the main window.
    h.Click(form->Button1).In(dialog).Do("x in the main window", [&] {
        harness::input::KeyClick(main, Qt::Key_X);
        harness::input::Deliver();
    });
    if (seen) {
        h.In(form).Do("the dialog took it and closed", [&] { EXPECT_FALSE(dialog->Visible); });
    } else {
        h.In(dialog)
            .Do("dropped: the dialog is still up", [&] { EXPECT_TRUE(dialog->Visible); })
            .In(dialog)
            .Press(Qt::Key_X);
    }
    h.In(form).Do("nothing reached the main window", nothingBehind);
    h.Play();
    EXPECT_FALSE(dialog->Visible);

    // A click on the main window's box while the dialog is minimised.
    h.Click(form->Button1)
        .In(dialog)
        .Do("minimise the dialog, click the main window", [&] {
            dialog->Widget()->showMinimized();
            harness::input::Click(main, box);
            harness::input::Deliver();
        })
        .In(dialog)
        .Do(seen ? "the dialog came forward" : "dropped: the dialog is still minimised", [&] {
            EXPECT_EQ(dialog->Widget()->isMinimized(), !seen);
            dialog->Widget()->showNormal();
        })
        .In(dialog)
        .Press(Qt::Key_X)
        .In(form)
        .Do("nothing reached the main window", nothingBehind);
    h.Play();
    EXPECT_FALSE(dialog->Visible);
}
