// The one road of input: what waits at the gate comes on in the order it came, all of it, once.

#include "LayerFixture.h"
#include "SystemInput.h"

#include "InputGate.h"

#include <QWindow>

#include <initializer_list>
#include <string>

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

// Input that comes while a modal loop is done waits until the showing has returned; then it goes
// on in its order, to the window that takes input by then.
TEST_F(LayerTest, InputBehindAClosingModalWindowComesAfterItInItsOrder)
{
    vcl::InputGate* gate = vcl::InputGate::Instance();
    ASSERT_NE(gate, nullptr);
    std::string textWhileClosing = "?";
    h.Click(form->Edit1)
        .Do("a loop that is done, and keys behind it", [&] {
            gate->EnterLoop([] { return true; });
            PressThenRelease(form->Widget()->windowHandle(), {Qt::Key_X, Qt::Key_Y, Qt::Key_Z});
            textWhileClosing = form->Edit1->Text();
            gate->LeaveLoop();
        })
        .Do("look", [&] {
            EXPECT_EQ(textWhileClosing, "");
            EXPECT_EQ(form->Edit1->Text(), "xyz");
            EXPECT_EQ(gate->Waiting(), 0);
        });
    h.Play();
}
