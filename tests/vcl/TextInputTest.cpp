// Text input: UTF-8 in and out, MaxLength in characters on every input path, selection.

#include "LayerFixture.h"

namespace {

bool ValidUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8().toStdString() == s;
}

int Characters(const std::string& s) { return vcl::CodePointCount(QString::fromStdString(s)); }

} // namespace

struct InputCase {
    const char* name;
    const char* before;  // text already in the box (MaxLength 10)
    const char* input;   // what the player gives
    const char* expected;
};

class MaxLengthTest : public LayerTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(MaxLengthTest, CountsCharactersAndNeverCutsOneInHalf)
{
    const InputCase& c = GetParam();
    const std::string path = c.name;
    form->Edit1->Text = c.before;
    h.Click(form->Edit1).Press(Qt::Key_End);
    if (path.rfind("type", 0) == 0)
        h.Type(c.input);
    else if (path.rfind("paste", 0) == 0)
        h.Paste(c.input);
    else if (path.rfind("commit", 0) == 0)
        h.Commit(c.input);
    else
        h.Do("set", [&] { form->Edit1->Text = c.input; });
    h.Play();
    const std::string text = form->Edit1->Text;
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(ValidUtf8(text));
    EXPECT_LE(Characters(text), 10);
}

INSTANTIATE_TEST_SUITE_P(
    InputPaths, MaxLengthTest,
    ::testing::Values(
        InputCase{"type_accented", "", "Café crème", "Café crème"},
        InputCase{"type_over_the_limit", "123456789", "ab", "123456789a"},
        InputCase{"paste_emoji_at_the_edge", "123456789", "😀😀", "123456789😀"},
        InputCase{"paste_long", "ab", "0123456789012345", "ab01234567"},
        InputCase{"commit_emoji", "12345678", "é😀x", "12345678é😀"},
        InputCase{"commit_combining", "", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81",
                  "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81"},
        InputCase{"set_by_program", "", "😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀😀😀"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST_F(LayerTest, WholeTextSelectedOnKeyboardAndProgramFocusNotOnClick)
{
    form->Edit1->Text = "hello";
    form->Edit2->Text = "world";
    h.Click(form->Edit1)
        .Do("mouse", [&] { EXPECT_EQ(form->Edit1->SelText(), ""); })
        .Do("program", [&] {
            form->Edit2->SetFocus();
            EXPECT_EQ(form->Edit2->SelText(), "world");
        })
        .Press(Qt::Key_Tab, Qt::ShiftModifier) // Button2
        .Press(Qt::Key_Tab, Qt::ShiftModifier) // RadioButton1
        .Press(Qt::Key_Tab, Qt::ShiftModifier) // Edit1
        .Do("keyboard", [&] {
            EXPECT_TRUE(form->Edit1->Focused());
            EXPECT_EQ(form->Edit1->SelText(), "hello");
        });
    h.Play();
}

TEST_F(LayerTest, ReadOnlyMemoKeepsItsTextAndPutsTheCaretWhereAsked)
{
    for (int i = 0; i < 40; ++i)
        form->Memo1->Lines->Add("line " + std::to_string(i) + (i == 7 ? " " : ""));
    form->Memo1->ReadOnly = true;
    h.Click(form->Memo1).Type("typed").Press(Qt::Key_Delete).Press(Qt::Key_End, Qt::ControlModifier)
        .Do("scrolled down", [&] { EXPECT_GT(form->Memo1->TopLine(), 0); })
        .Do("caret home", [&] {
            form->Memo1->SelStart = 0;
            form->Memo1->SelLength = 0;
        });
    h.Play();
    EXPECT_EQ(form->Memo1->Lines->Count(), 40);
    EXPECT_EQ((*form->Memo1->Lines)[7], "line 7 ");
    EXPECT_EQ((*form->Memo1->Lines)[0], "line 0");
    EXPECT_EQ(form->Memo1->SelStart, 0);
    EXPECT_EQ(form->Memo1->SelLength, 0);
    EXPECT_EQ(form->Memo1->TopLine(), 0);
}
