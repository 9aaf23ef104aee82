// A first whole game, to see the flow end to end.

#include "GameFixture.h"

TEST_F(GameTest, SmokeWholeGame)
{
    TypeSentences({"The quick brown fox jumps", "Five words are in here", "One more line of words", "And the last one is here"});
    h.Click(Form1->RadioButton2);
    for (int i = 0; i < 4; ++i)
        h.Type("anything").Press(Qt::Key_Return);
    h.In(Form4).Press(Qt::Key_Return);
    h.Play();
    EXPECT_FALSE(GameState.playing);
    EXPECT_EQ(Form4->Label1->Caption(), "0% correct");
}
