// Text input: UTF-8 in and out, every character kept as given, no half surrogate pair in a
// box, MaxLength in characters on every input path, selection.

#include "LayerFixture.h"
#include "Text.h"

#include <QLineEdit>

namespace {

bool ValidUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8().toStdString() == s;
}

int Characters(const std::string& s) { return vcl::CodePointCount(QString::fromStdString(s)); }

// Gives the box the input by the path the case's name begins with: "type", "paste" or "commit";
// any other name, by `otherwise`.
template <class Text, class Otherwise>
void GiveByPath(harness::Harness& h, const std::string& name, const Text& input, Otherwise otherwise)
{
    if (name.rfind("type", 0) == 0)
        h.Type(input);
    else if (name.rfind("paste", 0) == 0)
        h.Paste(input);
    else if (name.rfind("commit", 0) == 0)
        h.Commit(input);
    else
        otherwise();
}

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
    form->Edit1->Text = c.before;
    h.Click(form->Edit1).Press(Qt::Key_End);
    GiveByPath(h, c.name, std::string(c.input), [&] { h.Do("set", [&] { form->Edit1->Text = c.input; }); });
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

// The cursor and a selection's ends never stand between the halves of a pair: a character
// typed there would split it and the halves would be dropped, losing a character the player had
// typed. Put there (a click on characters the font lacks can do it), they move on past the pair.
TEST_F(LayerTest, CursorNeverStandsInsideAPair)
{
    auto* box = static_cast<QLineEdit*>(form->Edit1->Widget());
    const QString pair = QString::fromUcs4(U"\U0010FFFF");
    h.Click(form->Edit1)
        .Do("a selection ending inside the pair", [&] {
            form->Edit1->MaxLength = 4;
            const QString text = "a" + pair + "b";
            box->setText(text);
            const auto wholeCharacters = [&](const char* what) {
                const QString selected = box->selectedText();
                EXPECT_TRUE(selected == "a" || selected == "a" + pair || selected == pair || selected == "b" ||
                            selected == pair + "b" || selected.isEmpty())
                    << what;
                EXPECT_NE(box->cursorPosition(), 2) << what;
            };
            box->setSelection(0, 2);
            wholeCharacters("from the start");
            box->setSelection(4, -2);
            wholeCharacters("from the end");
            box->setSelection(2, 1);
            wholeCharacters("from inside");
            box->setCursorPosition(2);
            wholeCharacters("the cursor alone");
            box->setCursorPosition(3);
        })
        .Type("x")
        .Do("typed after the pair", [&] { EXPECT_EQ(box->text(), "a" + pair + "xb"); })
        .Type("y")
        .Do("a full box unchanged", [&] { EXPECT_EQ(box->text(), "a" + pair + "xb"); });
    h.Play();
}

// Every way a text can come into a box, with what UTF-8 cannot carry: unpaired surrogates.
struct WideCase {
    const char* name;
    std::u16string before; // text already in the box (MaxLength 10), the cursor at its end
    std::u16string input;
    std::u16string expected; // what the box holds afterwards
};

void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }

class KeepsWhatIsGivenTest : public LayerTest, public ::testing::WithParamInterface<WideCase> {
protected:
    QString Held() const { return static_cast<QLineEdit*>(form->Edit1->Widget())->text(); }
};

TEST_P(KeepsWhatIsGivenTest, KeepsEveryCharacterAndDropsOnlyHalfPairs)
{
    const WideCase& c = GetParam();
    form->Edit1->Text = vcl::ToQString(c.before).toStdString();
    h.Click(form->Edit1).Press(Qt::Key_End);
    GiveByPath(h, c.name, c.input, [&] { h.Drop(form->Edit1, c.input); });
    h.Play();
    const QString held = Held();
    EXPECT_EQ(harness::Printable(held), harness::Printable(vcl::ToQString(c.expected)));
    // What the program reads is what the box holds, and written back it stays so.
    const std::string text = form->Edit1->Text;
    form->Edit1->Text = text;
    EXPECT_EQ(harness::Printable(Held()), harness::Printable(held));
    EXPECT_EQ(form->Edit1->Text(), text);
}

INSTANTIATE_TEST_SUITE_P(
    InputPaths, KeepsWhatIsGivenTest,
    ::testing::Values(
        WideCase{"paste_leading_bom", u"", u"\uFEFFhello", u"\uFEFFhello"},
        WideCase{"paste_unusual_characters", u"", u"\uFEFF\u200B\uFFFE\U0010FFFF\u00A0",
                 u"\uFEFF\u200B\uFFFE\U0010FFFF\u00A0"},
        // The box holds one line and only what it shows: a line break (or the end of a text,
        // NUL) ends what comes in, other control characters are left out.
        WideCase{"paste_two_lines", u"ab", u"cd\r\nef", u"abcd"},
        WideCase{"paste_line_break_first", u"a", u"\nb", u"a"},
        WideCase{"paste_text_after_nul", u"a", u"b\u0000c", u"ab"},
        WideCase{"paste_tab_and_escape_left_out", u"", u"one\ttwo\u001Bsix\u0085four", u"onetwosix"},
        WideCase{"paste_paragraph_separator", u"", u"first\u2029second", u"first"},
        WideCase{"commit_line_break", u"x", u"y\nz", u"xy"},
        WideCase{"drop_line_separator", u"ab", u"c\u2028d\u0007", u"abc"},
        WideCase{"type_control_characters", u"a", u"\t\u0001b\u007F\u0090", u"ab"},
        WideCase{"paste_lone_high_at_the_limit", u"123456789", u"\xD83Dxy", u"123456789x"},
        WideCase{"paste_pair_in_reverse", u"", u"a\xDE00\xD83D" u"b", u"ab"},
        WideCase{"paste_keeps_pairs_around_lone_halves", u"", u"\U0001F600\xDC00\U0001F600", u"\U0001F600\U0001F600"},
        WideCase{"commit_lone_high", u"ab", u"c\xD800", u"abc"},
        WideCase{"commit_lone_low_first", u"", u"\xDFFF" u"abc", u"abc"},
        WideCase{"commit_bom_into_a_text", u"ab", u"\uFEFF", u"ab\uFEFF"},
        WideCase{"type_lone_halves_one_by_one", u"x", u"\xD83D" u"a" u"\xDE00", u"xa"},
        WideCase{"type_bom_into_empty", u"", u"\uFEFFok", u"\uFEFFok"},
        WideCase{"drop_lone_low", u"ab", u"c\xDC00" u"d", u"abcd"},
        WideCase{"drop_over_the_limit", u"12345678", u"\uFEFF\U0001F600z", u"12345678\uFEFF\U0001F600"}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

// Texts the program sets come back byte for byte.
TEST_F(LayerTest, ProgramTextsComeBackExactly)
{
    form->Edit2->MaxLength = 0;
    const std::string texts[] = {
        "\xEF\xBB\xBF",                       // U+FEFF alone
        "\xEF\xBB\xBF\xEF\xBB\xBF" "two marks", // two of them
        "\xEF\xBB\xBF" "The cat sat on the mat",
        "mid\xEF\xBB\xBFtext\xEF\xBB\xBF",
        std::string("nul\0inside", 10),
        "\xF4\x8F\xBF\xBF \xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90", // U+10FFFF, U+FFFE, U+FFFF, U+FDD0
    };
    for (const std::string& text : texts) {
        form->Edit2->Text = text;
        form->Button1->Caption = text;
        form->Label1->Caption = text;
        // An edit box holds one line: a text ends at a NUL there.
        EXPECT_EQ(harness::Printable(form->Edit2->Text()), harness::Printable(std::string(text.c_str())));
        EXPECT_EQ(harness::Printable(form->Button1->Caption()), harness::Printable(text));
        EXPECT_EQ(harness::Printable(form->Label1->Caption()), harness::Printable(text));
    }
}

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
