// The windows as they stand once the program has started on a 640 x 480 screen: every component
// of the main window and of the three dialogs, one table row each, with its class, place in
// creation order, size, text, colours, font, start state, tab order and other stored values.

#include "GameFixture.h"

#include <QFontMetrics>
#include <QWidget>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using namespace vcl;

// The class a table row expects. IsKind turns it into a cast to the matching component class, so a
// new value here needs a case there as well.
enum class Kind { Image, Label, Button, Edit, Radio, Memo, Timer };

// Tests with dynamic_cast, so a component of a derived class passes as its base kind, and a null
// component gives false.
bool IsKind(const TComponent* c, Kind kind)
{
    switch (kind) {
    case Kind::Image: return dynamic_cast<const TImage*>(c) != nullptr;
    case Kind::Label: return dynamic_cast<const TLabel*>(c) != nullptr;
    case Kind::Button: return dynamic_cast<const TButton*>(c) != nullptr;
    case Kind::Edit: return dynamic_cast<const TEdit*>(c) != nullptr;
    case Kind::Radio: return dynamic_cast<const TRadioButton*>(c) != nullptr;
    case Kind::Memo: return dynamic_cast<const TMemo*>(c) != nullptr;
    case Kind::Timer: return dynamic_cast<const TTimer*>(c) != nullptr;
    }
    // Reached just for a value that has no case above. The false then makes the ASSERT_TRUE in
    // CheckComponents fail, so a forgotten case shows up as a failing row and not as a row that
    // passes unchecked.
    return false;
}

// The four font properties that are compared one by one. The name is a plain pointer that is not
// owned; the tables give it string literals, which live as long as the program.
struct FontSpec {
    const char* name;
    int height;
    TFontStyles style;
    TColor color;
};
// Expected in two places: CheckWindow demands it of the form itself, and many table rows demand it
// of single controls. Changing it therefore changes what both expect.
const FontSpec WindowFont{"System", -13, fsNone, clWindowText};

// Stored values beyond place, text and colour; what a row does not name has the default.
enum Other : unsigned {
    // The values are single bits to be joined with |: Edit5 has MaxLength80 | KeepSelection, 2 + 4
    // = 6. CheckComponents reads a bit only in the branch for the class it belongs to, and there a
    // missing bit is checked too, as the default value.
    Plain = 0,
    AutoSize = 1,      // labels: the label takes the size of its caption
    MaxLength80 = 2,   // edit boxes
    KeepSelection = 4, // edit boxes: HideSelection false
    Default = 8,       // buttons
    Checked = 16,      // radio buttons
    NoTabStop = 32,    // windowed controls
    ReadOnly = 64,     // memos
};

// A label with AutoSize on has the width or height of its caption in its font: the height is the
// text height of the installed font, which for the 13-pixel fonts is 15, not the 16 the window
// was laid out with; the hyphen lines keep their exact widths of 4 pixels a hyphen.
constexpr int Text = -1;
// The same number as Text but for another column: it fills the tab order of images, labels and
// timers. The tab order is compared for a TWinControl only.
constexpr int NoTab = -1;

// The expected state of one component. The row's position in its table is itself an expectation:
// row i must be the component with creation index i. An empty optional means "not compared here",
// which differs from an expected empty value.
struct Row {
    const char* name;
    // A function and not a pointer, so the form's member is read when CheckComponents calls it,
    // not when the table is built.
    std::function<const TComponent*()> field;
    Kind kind;
    // In pixels. Width and height may be Text, which CheckComponents replaces with the measured
    // size of the caption. For a timer the four zeros only fill the columns.
    int left, top, width, height;
    // {} skips the comparison while "" demands an empty text. Label10 has {} because its caption
    // is examined separately in the main window's test, and the edit boxes have "" because they
    // must start empty.
    std::optional<std::string> text; // caption, or an edit box's text
    std::optional<TColor> color;
    std::optional<FontSpec> font;
    bool visible;
    int tabOrder;
    unsigned other;
    // Compared for buttons, radio buttons and timers only; the false in the rows of other kinds
    // fills the column and is not checked.
    bool handler; // OnClick, or OnTimer for a timer
};

// Expands to two initialisers, which fill both name and field of a Row. Since the same token gives
// the expected Name() and the member, the two cannot drift apart. The lambda captures nothing, so
// the form has to be a global such as Form1.
#define FIELD(form, name) #name, []() -> const TComponent* { return form->name; }

// Measures with the font the widget really has, so the expected size follows the fonts installed
// on the machine that runs the test. It takes the caption as a single line: the advance of the
// whole string by the height of one line.
QSize CaptionSize(const TControl* control)
{
    const QFontMetrics metrics(control->Widget()->font());
    return {metrics.horizontalAdvance(QString::fromStdString(control->Caption())), metrics.height()};
}

// Goes through the form's components and the table side by side. The ASSERT checks guard what
// follows them: a failure leaves this function at once, but not the test that called it, while a
// failed EXPECT lets the remaining comparisons go on.
void CheckComponents(const TForm* form, const std::vector<Row>& rows)
{
    // Comes first because the loop uses one index for both lists. With equal counts neither can be
    // read past its end, and a component without a row is noticed.
    ASSERT_EQ(form->ComponentCount, static_cast<int>(rows.size())) << form->Name();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Row& row = rows[static_cast<std::size_t>(i)];
        // Adds the component, for example "Form1.Button1", to the message of a failure in this
        // pass of the loop; the checks below do not name it themselves.
        SCOPED_TRACE(form->Name() + "." + row.name);
        const TComponent* component = form->Components[i];
        // Compares the pointers, so it proves the creation order and that the form's member points
        // to this very component. If it fails, the rest of the row would be compared with the
        // wrong component.
        ASSERT_EQ(component, row.field()) << "creation index " << i;
        EXPECT_EQ(component->Name(), row.name);
        // Must stop the check on a mismatch: the casts further down skip their comparisons when
        // they give null, so a component of the wrong class would miss them without a word.
        ASSERT_TRUE(IsKind(component, row.kind));

        // A timer is finished here, before the cast to TControl that the other components have to
        // pass. Its interval and its enabled state have no column and are checked in the tests.
        if (const auto* timer = dynamic_cast<const TTimer*>(component)) {
            EXPECT_EQ(static_cast<bool>(timer->OnTimer), row.handler);
            continue;
        }
        const auto* control = dynamic_cast<const TControl*>(component);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        // Label1 has both forms: a fixed width of 588, which is 147 hyphens of 4 pixels, and Text
        // as its height, which is measured on the spot.
        EXPECT_EQ(control->Width(), row.width == Text ? CaptionSize(control).width() : row.width);
        EXPECT_EQ(control->Height(), row.height == Text ? CaptionSize(control).height() : row.height);
        EXPECT_EQ(control->Visible(), row.visible);
        if (row.color) {
            EXPECT_EQ(control->Color(), *row.color);
        }
        if (row.font) {
            EXPECT_EQ(control->Font->Name(), row.font->name);
            EXPECT_EQ(control->Font->Height(), row.font->height);
            EXPECT_EQ(control->Font->Style(), row.font->style);
            EXPECT_EQ(control->Font->Color(), row.font->color);
        }
        if (row.text) {
            const auto* edit = dynamic_cast<const TEdit*>(control);
            // The content of an edit box is its Text, not its Caption; the other controls are
            // compared by Caption.
            EXPECT_EQ(edit ? edit->Text() : control->Caption(), *row.text);
        }
        if (const auto* win = dynamic_cast<const TWinControl*>(control)) {
            EXPECT_EQ(win->TabOrder(), row.tabOrder);
            // The bit names the exception, so a row without it demands that Tab stops at the
            // control. At start this sets the two radio buttons apart: the checked one is a tab
            // stop and "Go" is not.
            EXPECT_EQ(win->TabStop(), !(row.other & NoTabStop));
        }
        if (const auto* label = dynamic_cast<const TLabel*>(control)) {
            EXPECT_EQ(label->AutoSize(), (row.other & AutoSize) != 0);
        }
        if (const auto* edit = dynamic_cast<const TEdit*>(control)) {
            // Without the bit the limit must be 0, which in the VCL means that the length is not
            // limited.
            EXPECT_EQ(edit->MaxLength(), (row.other & MaxLength80) ? 80 : 0);
            // KeepSelection stands for HideSelection being false, hence the negation: an edit box
            // without the bit must have it true.
            EXPECT_EQ(edit->HideSelection(), !(row.other & KeepSelection));
        }
        if (const auto* button = dynamic_cast<const TButton*>(control)) {
            EXPECT_EQ(button->Default(), (row.other & Default) != 0);
            // Shows only whether a handler is assigned, not which one; the tests that play the
            // game cover what the buttons do.
            EXPECT_EQ(static_cast<bool>(button->OnClick), row.handler);
        }
        if (const auto* radio = dynamic_cast<const TRadioButton*>(control)) {
            EXPECT_EQ(radio->Checked(), (row.other & Checked) != 0);
            EXPECT_EQ(static_cast<bool>(radio->OnClick), row.handler);
        }
        if (const auto* memo = dynamic_cast<const TMemo*>(control)) {
            EXPECT_EQ(memo->ReadOnly(), (row.other & ReadOnly) != 0);
        }
    }
}

// The expected state of a window itself; its components have their own table of Row values.
struct WindowRow {
    const TForm* form;
    const char* name;
    int left, top;
    int width, height; // outer size for the main window, client size for a dialog
    const char* caption;
    TColor color;
    TBorderStyle border;
};

// The null check has to come before the others, as they all go through the form pointer.
void CheckWindow(const WindowRow& w)
{
    SCOPED_TRACE(w.name);
    ASSERT_NE(w.form, nullptr);
    EXPECT_EQ(w.form->Name(), w.name);
    EXPECT_EQ(w.form->Left(), w.left);
    EXPECT_EQ(w.form->Top(), w.top);
    // The border style also selects the meaning of width and height. Form1 is bsSizeable and is
    // compared by its outer size, the bsDialog windows by the area inside their frame, so the size
    // of a dialog's frame does not matter here.
    if (w.border == bsDialog) {
        EXPECT_EQ(w.form->ClientWidth(), w.width);
        EXPECT_EQ(w.form->ClientHeight(), w.height);
    } else {
        EXPECT_EQ(w.form->Width(), w.width);
        EXPECT_EQ(w.form->Height(), w.height);
    }
    EXPECT_EQ(w.form->Caption(), w.caption);
    EXPECT_EQ(w.form->Color(), w.color);
    EXPECT_EQ(w.form->BorderStyle(), w.border);
    // There is no font column in WindowRow: the same WindowFont is demanded of all the windows
    // checked.
    EXPECT_EQ(w.form->Font->Name(), WindowFont.name);
    EXPECT_EQ(w.form->Font->Height(), WindowFont.height);
    EXPECT_EQ(w.form->Font->Style(), WindowFont.style);
    EXPECT_EQ(w.form->Font->Color(), WindowFont.color);
}

// Face and height are those of WindowFont; only the style and the colour differ.
FontSpec SystemBold(TColor color) { return {"System", -13, fsBold, color}; }
FontSpec SansBold(int height, TColor color) { return {"MS Sans Serif", height, fsBold, color}; }

// Adds nothing to GameTest, whose SetUp has already started the program when a test body begins.
// The two layout tests play no steps, so they see the windows just as the start left them.
class LayoutTest : public GameTest {};

} // namespace

TEST_F(LayoutTest, MainWindowIsLaidOutAsDesigned)
{
    // The outer frame reaches 4 pixels past the 640 x 480 screen on all sides: from -4 across 648
    // pixels to 644, and from -4 down 488 pixels to 484.
    CheckWindow({Form1, "Form1", -4, -4, 648, 488, "Mnemox", clGray, bsSizeable});
    EXPECT_EQ(app->MainForm, Form1);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_TRUE(static_cast<bool>(Form1->OnCreate));
    EXPECT_FALSE(static_cast<bool>(Form1->OnActivate));

    // Compared character by character with Label9's caption, so the run of six blanks in the
    // middle counts.
    const std::string banner = "Enter Four Sentences      Then Click Go";
    // clang-format off
    CheckComponents(Form1, {
    // name                   class         left top  width height text                     colour     font                     visible tab    other                        handler
    {FIELD(Form1, Image1),        Kind::Image,  38,   7,  59,  50,  {},                      {},        {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Image2),        Kind::Image,  38,  95,  59,  50,  {},                      {},        {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Image3),        Kind::Image,  38, 175,  59,  50,  {},                      {},        {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Image4),        Kind::Image,  38, 263,  59,  50,  {},                      {},        {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Label1),        Kind::Label,  11,  80, 588, Text, std::string(147, '-'),   clGray,    WindowFont,              true,  NoTab, AutoSize,                    false},
    {FIELD(Form1, Label2),        Kind::Label,  11, 160, 600, Text, std::string(150, '-'),   clGray,    SystemBold(clLime),      true,  NoTab, AutoSize,                    false},
    {FIELD(Form1, Label3),        Kind::Label,  11, 248, 608, Text, std::string(152, '-'),   clGray,    SystemBold(clNavy),      true,  NoTab, AutoSize,                    false},
    {FIELD(Form1, Label4),        Kind::Label,  11, 333, 622, 124,  "",                      clPurple,  {},                      false, NoTab, Plain,                       false},
    {FIELD(Form1, Label5),        Kind::Label,  40,  54,  49,  17,  "",                      clBlack,   {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Label6),        Kind::Label,  39, 142,  49,  17,  "",                      clLime,    {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Label7),        Kind::Label,  40, 224,  49,  17,  "",                      clNavy,    {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Label8),        Kind::Label,  36, 310,  53,  16,  "",                      clPurple,  {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, questionlabel), Kind::Label, 112, 376, 129, Text, "questionlabel",         clLime,    SansBold(-20, clBlack),  false, NoTab, AutoSize,                    false},
    {FIELD(Form1, Label9),        Kind::Label, 120, 292, 321,  20,  banner,                  clBlue,    SansBold(-16, clYellow), true,  NoTab, Plain,                       false},
    {FIELD(Form1, Image5),        Kind::Image,  40, 350,  57,  59,  {},                      {},        {},                      false, NoTab, Plain,                       false},
    {FIELD(Form1, Image6),        Kind::Image, 448,  30,  57,  51,  {},                      {},        {},                      true,  NoTab, Plain,                       false},
    {FIELD(Form1, Label10),       Kind::Label, 344, 128, 273,  33,  {},                      clGreen,   SystemBold(clWhite),     true,  NoTab, Plain,                       false},
    {FIELD(Form1, Button1),       Kind::Button,102,  43, 147,  33,  "Click Me",              {},        WindowFont,              true,  0,     Plain,                       true},
    {FIELD(Form1, Button2),       Kind::Button,174, 123, 139,  33,  "Click Me",              {},        WindowFont,              true,  1,     Plain,                       true},
    {FIELD(Form1, Button3),       Kind::Button,302, 203, 139,  33,  "Click Me",              {},        WindowFont,              true,  2,     Plain,                       true},
    {FIELD(Form1, Button4),       Kind::Button,462, 291, 147,  33,  "Click Me",              {},        WindowFont,              true,  3,     Plain,                       true},
    {FIELD(Form1, Edit1),         Kind::Edit,  102,   7, 523,  24,  "",                      clWindow,  WindowFont,              false, 4,     MaxLength80,                 false},
    {FIELD(Form1, Edit2),         Kind::Edit,  102,  95, 515,  24,  "",                      clWindow,  WindowFont,              false, 5,     MaxLength80,                 false},
    {FIELD(Form1, Edit3),         Kind::Edit,  110, 175, 515,  24,  "",                      clWindow,  WindowFont,              false, 6,     MaxLength80,                 false},
    {FIELD(Form1, Edit4),         Kind::Edit,  102, 263, 515,  24,  "",                      clWindow,  WindowFont,              false, 7,     MaxLength80,                 false},
    {FIELD(Form1, RadioButton1),  Kind::Radio, 208, 334, 201,  17,  "Enter Four Sentences",  clYellow,  SansBold(-16, clBlack),  true,  8,     Checked,                     true},
    {FIELD(Form1, RadioButton2),  Kind::Radio, 208, 350, 201,  19,  "Go",                    clLime,    SansBold(-16, clBlack),  true,  9,     NoTabStop,                   true},
    {FIELD(Form1, Button5),       Kind::Button,428, 374, 109,  33,  "Enter Match",           {},        WindowFont,              false, 10,    Default,                     true},
    {FIELD(Form1, Edit5),         Kind::Edit,   36, 410, 573,  24,  "",                      clWindow,  WindowFont,              false, 11,    MaxLength80 | KeepSelection, false},
    {FIELD(Form1, Button6),       Kind::Button,508,  46,  89,  33,  "Help",                  {},        WindowFont,              true,  12,    Plain,                       true},
    {FIELD(Form1, Timer1),        Kind::Timer,   0,   0,   0,   0,  {},                      {},        {},                      false, NoTab, Plain,                       true},
    });
    // clang-format on
    EXPECT_EQ(Form1->Timer1->Interval(), 1);
    // This is the spring-back timer that a failed "Go" enables. It has to be off at start, since
    // no check has failed yet.
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());

    // The pictures, drawn unscaled at the top left of their boxes.
    const std::pair<const TImage*, QSize> pictures[] = {
        {Form1->Image1, {50, 50}}, {Form1->Image2, {50, 50}}, {Form1->Image3, {50, 50}},
        {Form1->Image4, {50, 50}}, {Form1->Image5, {57, 57}}, {Form1->Image6, {50, 50}},
    };
    // Compares the size of the picture itself, which need not be that of its box: Image1 has a 50
    // x 50 picture in a box of 59 x 50. The boxes are covered by the table.
    for (const auto& [image, size] : pictures)
        EXPECT_EQ(QSize(image->Picture->Width(), image->Picture->Height()), size) << image->Name();

    // The notice names the publisher and its home page in one line within its box; the banner
    // fits its box too.
    const std::string notice = Form1->Label10->Caption();
    // The exact wording is left open, here and in the table row, so the text can change as long as
    // it keeps these properties.
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), std::string::npos);
    EXPECT_NE(notice.find("www."), std::string::npos) << notice;
    // Both labels have AutoSize off and so do not grow with their captions: 273 x 33 pixels for
    // Label10 and 321 x 20 for Label9. The measured caption must not exceed either side, or part
    // of it would not fit.
    for (const TLabel* label : {Form1->Label10, Form1->Label9}) {
        const QSize text = CaptionSize(label);
        EXPECT_LE(text.width(), label->Width()) << label->Name();
        EXPECT_LE(text.height(), label->Height()) << label->Name();
    }
}

// The three dialogs exist from the start along with the main window, so their stored state can be
// read without showing them.
TEST_F(LayoutTest, DialogsAreLaidOutAsDesigned)
{
    CheckWindow({shufflemessage, "shufflemessage", 103, 199, 427, 77, "", clWhite, bsDialog});
    EXPECT_TRUE(static_cast<bool>(shufflemessage->OnActivate));
    // clang-format off
    CheckComponents(shufflemessage, {
    // name                          class        left top width height text                  colour   font                    visible tab    other  handler
    {FIELD(shufflemessage, Label1),  Kind::Label,  13, 14, 396, 51,    "Shuffling sentences", clRed,   SansBold(-31, clWhite), true,   NoTab, Plain, false},
    {FIELD(shufflemessage, Timer1),  Kind::Timer,   0,  0,   0,  0,    {},                    {},      {},                     false,  NoTab, Plain, true},
    });
    // clang-format on
    EXPECT_EQ(shufflemessage->Timer1->Interval(), 1200);
    EXPECT_FALSE(shufflemessage->Timer1->Enabled());

    CheckWindow({Form3, "Form3", 58, 86, 504, 310, "Help", clWindow, bsDialog});
    EXPECT_TRUE(static_cast<bool>(Form3->OnActivate));
    // clang-format off
    CheckComponents(Form3, {
    // name                  class         left top width height text      colour    font                    visible tab    other     handler
    {FIELD(Form3, Label1),   Kind::Label,   22, 16, Text, Text,  "MNEMOX", clBlue,   SansBold(-24, clWhite), true,   NoTab, AutoSize, false},
    {FIELD(Form3, Memo1),    Kind::Memo,    17, 52, 472,  245,   {},       clWindow, WindowFont,             true,   0,     ReadOnly, false},
    {FIELD(Form3, Button1),  Kind::Button, 345, 11,  89,   33,   "E&xit",  {},       WindowFont,             true,   1,     Plain,    true},
    });
    // clang-format on
    EXPECT_EQ(Form3->Memo1->Lines->Count(), 17);
    // The table row for Memo1 has no text, so the help text is sampled here by its number of lines
    // and its first line.
    EXPECT_EQ((*Form3->Memo1->Lines)[0], "This memory game is in two parts.");
    // The access key is the letter after the & in the caption, in upper case: "E&xit" gives X. The
    // Alt+X that closes the help in the entry tests depends on it.
    EXPECT_EQ(Form3->Button1->AccessKey(), 'X');

    CheckWindow({Form4, "Form4", 81, 333, 427, 92, "Number Right", clWhite, bsDialog});
    EXPECT_TRUE(static_cast<bool>(Form4->OnActivate));
    EXPECT_TRUE(static_cast<bool>(Form4->OnCreate));
    // clang-format off
    CheckComponents(Form4, {
    // name                  class         left top width height text      colour   font                    visible tab    other     handler
    {FIELD(Form4, Label1),   Kind::Label,   21,  8, Text, Text,  "Label1", clWhite, SansBold(-24, clBlack), true,   NoTab, AutoSize, false},
    {FIELD(Form4, Button1),  Kind::Button, 161, 48,  89,   33,   "O&k",    {},      WindowFont,             true,   0,     Plain,    true},
    });
    // clang-format on
    EXPECT_EQ(Form4->Button1->AccessKey(), 'K');

    // The dialogs stay hidden until they are shown modally.
    for (const TForm* dialog : {static_cast<const TForm*>(shufflemessage), static_cast<const TForm*>(Form3),
                                static_cast<const TForm*>(Form4)})
        EXPECT_FALSE(dialog->Visible()) << dialog->Name();
}

// Button1 has tab order 0. Button5 is the Default button but is hidden at start, so Return is
// expected to act on the focused Button1.
TEST_F(LayoutTest, Button1HasTheFocusAtStartAndEnterClicksIt)
{
    // No click or key comes before this step, so it sees the focus that the start itself has set.
    h.Do("the focus at start",
         [] {
             EXPECT_TRUE(Form1->Button1->Focused());
             // Checks the form's own record of its active control in addition to the control's
             // view of its focus; both must agree.
             EXPECT_EQ(Form1->ActiveControl(), Form1->Button1);
         })
        .Press(Qt::Key_Return)
        .Do("row 1 is open", [] {
            EXPECT_TRUE(Form1->Edit1->Visible());
            // Opening a row also moves the focus from the button to the row's edit box, so the
            // next keys go into the sentence.
            EXPECT_TRUE(Form1->Edit1->Focused());
            EXPECT_FALSE(Form1->Edit2->Visible());
        });
    // The steps above are only queued until this call runs them; without it their expectations
    // would not be checked at all.
    h.Play();
}
