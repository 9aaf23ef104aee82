// The game by keyboard on the real forms: the radio buttons' arrow keys select "Go" and "Enter
// Four Sentences" as a click does, with the check, the game's start, the reset and the
// spring-back that follow.

#include "GameFixture.h"

#include <vector>

namespace {

using Texts = std::array<std::string, 4>;

class KeyboardPlayTest : public GameTest {};

// Tab reaches "Enter Four Sentences", Down selects "Go", which validates and starts the game;
// Shift+Tab from the answer box reaches "Go", and Up abandons the game; Down on empty rows fails
// the check and springs back.
TEST_F(KeyboardPlayTest, TheArrowKeysSelectGoAndEnterFourSentencesAsAClickDoes)
{
    const Texts game{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                     "red orange yellow green blue"};
    TypeSentences(game);
    h.In(Form1)
        .Press(Qt::Key_Tab) // from Edit4, past the recall's hidden controls
        .Do("on Enter Four Sentences", [&] { EXPECT_TRUE(Form1->RadioButton1->Focused()); })
        .Press(Qt::Key_Down)
        .In(Form1)
        .Do("the game has started", [&] {
            EXPECT_TRUE(GameState.playing);
            EXPECT_TRUE(Form1->RadioButton2->Checked());
            EXPECT_FALSE(Form1->RadioButton1->Checked());
            EXPECT_TRUE(Form1->Edit5->Focused());
            EXPECT_EQ(h.Showings("shufflemessage").size(), 1u);
        })
        .Press(Qt::Key_Tab, Qt::ShiftModifier)
        .Press(Qt::Key_Tab, Qt::ShiftModifier)
        .Do("on Go", [&] { EXPECT_TRUE(Form1->RadioButton2->Focused()); })
        .Press(Qt::Key_Up)
        .Do("abandoned", [&] {
            EXPECT_FALSE(GameState.playing);
            EXPECT_TRUE(Form1->RadioButton1->Checked());
            EXPECT_TRUE(Form1->RadioButton1->Focused());
            EXPECT_EQ(Sentences(), (Texts{"", "", "", ""}));
            EXPECT_FALSE(Form1->Edit5->Visible());
        })
        .Press(Qt::Key_Down)
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Do("spring-back pending", [&] {
            EXPECT_TRUE(Form1->RadioButton2->Checked());
            EXPECT_TRUE(Form1->Timer1->Enabled());
        })
        .Wait(1)
        .Do("sprung back", [&] {
            EXPECT_TRUE(Form1->RadioButton1->Checked());
            EXPECT_FALSE(Form1->RadioButton2->Checked());
            EXPECT_FALSE(GameState.playing);
            EXPECT_TRUE(Form1->Label9->Visible());
        });
    h.Play();
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{"All sentences must be at least 5 words"}));
    EXPECT_TRUE(h.LogOf("Form4").empty());
}

} // namespace
