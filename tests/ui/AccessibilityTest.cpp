// What a screen reader hears: a name for every control, and the dialogs' texts as they appear.

#include "GameFixture.h"

#include <QAccessible>
#include <QWidget>

namespace {

std::string AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
}

} // namespace

TEST_F(GameTest, EveryControlHasANameToSpeak)
{
    const vcl::TForm* forms[] = {Form1, shufflemessage, Form3, Form4};
    for (const vcl::TForm* form : forms) {
        for (int i = 0; i < form->ComponentCount; ++i) {
            const auto* control = dynamic_cast<const vcl::TControl*>(form->Components[i]);
            if (!control)
                continue; // timers have no place on the screen
            EXPECT_FALSE(AccessibleName(control->Widget()).empty()) << form->Name() << "." << control->Name();
        }
    }
    EXPECT_EQ(AccessibleName(Form1->Edit3->Widget()), "Sentence 3");
    EXPECT_EQ(AccessibleName(Form1->Edit5->Widget()), "Answer");
    EXPECT_EQ(AccessibleName(Form1->Button6->Widget()), "Help");
    EXPECT_EQ(AccessibleName(Form4->Button1->Widget()), "Ok");
    EXPECT_EQ(AccessibleName(Form1->Image2->Widget()), "Digit 2");
}

TEST_F(GameTest, VerdictsAndScoreAreAnnouncedWhenTheyAppear)
{
    std::vector<std::string> heard;
    const auto listen = [&](const vcl::TForm* form) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form->Widget());
        heard.push_back(accessible->text(QAccessible::Description).toStdString());
    };
    TypeSentences({"one two three four five", "six seven eight nine ten", "a b c d e", "f g h i j"});
    h.Click(Form1->RadioButton2).In(shufflemessage).Do("flash", [&] { listen(shufflemessage); });
    for (int i = 0; i < 4; ++i)
        h.Type("wrong").Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] { listen(shufflemessage); });
    h.In(Form4).Do("score", [&] { listen(Form4); }).In(Form4).Press(Qt::Key_Return);
    h.Play();
    EXPECT_EQ(heard, (std::vector<std::string>{"Shuffling Words", "No", "No", "No", "No", "0% correct"}));
}
