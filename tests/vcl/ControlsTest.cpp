// Setter and event semantics of the components.

#include "LayerFixture.h"

#include "FontMap.h"

#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

using vcl::TObject;

TEST_F(LayerTest, RadioCheckedUnchecksTheOthersFirstThenClicks)
{
    form->RadioButton1->Checked = true; // the value it has: nothing
    EXPECT_TRUE(form->events.empty());

    form->RadioButton2->Checked = true;
    EXPECT_EQ(form->events, (std::vector<std::string>{"RadioButton2 other=off"}));
    EXPECT_FALSE(form->RadioButton1->Checked);
    EXPECT_TRUE(form->RadioButton2->TabStop);
    EXPECT_FALSE(form->RadioButton1->TabStop);

    form->RadioButton2->Checked = false; // never runs a handler
    EXPECT_EQ(form->events.size(), 1u);
    EXPECT_FALSE(form->RadioButton2->Checked);
    EXPECT_FALSE(form->RadioButton1->Checked);
}

TEST_F(LayerTest, RadioPressesByThePlayer)
{
    h.Click(form->RadioButton1) // already checked: nothing
        .Click(form->RadioButton2)
        .Click(form->RadioButton2)
        .Do("check", [&] {
            EXPECT_EQ(form->events, (std::vector<std::string>{"RadioButton2 other=off"}));
            EXPECT_TRUE(form->RadioButton2->Checked);
            EXPECT_FALSE(form->RadioButton1->Checked);
        });
    h.Play();
}

TEST_F(LayerTest, ButtonClickCopiesModalResultThenRunsOnClick)
{
    form->ModalResult = 7;
    form->Button1->Click();
    EXPECT_EQ(form->ModalResult, vcl::mrNone);
    form->Button1->ModalResult = vcl::mrOk;
    form->Button1->OnClick = [&](TObject*) { form->events.push_back("result " + std::to_string(form->ModalResult)); };
    form->Button1->Click();
    EXPECT_EQ(form->events.back(), "result 1");
}

TEST_F(LayerTest, TimerEnabledStartsStopsAndNeverRestarts)
{
    form->Timer1->Enabled = true;
    h.Wait(60)
        .Do("enabling a running timer changes nothing", [&] { form->Timer1->Enabled = true; })
        .Wait(50)
        .Do("first tick at 100 ms", [&] {
            EXPECT_EQ(form->events, (std::vector<std::string>{"Timer1"}));
            form->Timer1->Enabled = false;
        })
        .Wait(500)
        .Do("stopped", [&] { EXPECT_EQ(form->events.size(), 1u); });
    h.Play();
    EXPECT_EQ(h.PendingTimers(), 0);
}

TEST_F(LayerTest, TimerRefusedRaisesAndStaysDisabled)
{
    h.RefuseTimers(true);
    EXPECT_THROW(form->Timer1->Enabled = true, vcl::EOutOfResources);
    EXPECT_FALSE(form->Timer1->Enabled);
    try {
        form->Timer1->Enabled = true;
    } catch (const vcl::EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    h.RefuseTimers(false);
    form->Timer1->Enabled = true; // the next try asks again
    EXPECT_TRUE(form->Timer1->Running());
}

TEST_F(LayerTest, EscapingExceptionGoesToTheErrorBoxAndTheProgramCarriesOn)
{
    form->Button1->OnClick = [](TObject*) { throw vcl::EOutOfResources("Not enough timers available"); };
    h.Click(form->Button1)
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Do("carry on", [&] { form->Button1->OnClick = [&](TObject*) { form->events.push_back("again"); }; })
        .Click(form->Button1);
    h.Play();
    const auto boxes = h.LogOf("message box");
    ASSERT_EQ(boxes.size(), 3u); // message, show, hide
    const auto& message = boxes.front();
    EXPECT_EQ(message.caption, "Sample");
    EXPECT_EQ(message.text, "Not enough timers available.");
    EXPECT_EQ(form->events, (std::vector<std::string>{"again"}));
}

TEST_F(LayerTest, MessageBoxIsCaptionedWithTheProgramFileAndKeepsLineBreaks)
{
    h.Do("show", [] { vcl::ShowMessage("To enter new sentences,\r\nClick on the yellow"); })
        .InMessageBox()
        .Do("look", [&] {
            QWidget* box = h.InputWindow();
            EXPECT_EQ(box->windowTitle().toStdString(), "vcl_tests");
            const QRect frame = box->frameGeometry();
            EXPECT_NEAR(frame.center().x(), 320, 1);
            EXPECT_NEAR(frame.center().y(), 240, 1);
        })
        .InMessageBox()
        .Press(Qt::Key_Space);
    h.Play();
    const auto log = h.LogOf("message box");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().text, "To enter new sentences,\r\nClick on the yellow");
    EXPECT_EQ(log.back().event, "hide");
}

// The box's keys: Enter and Space press its OK, Alt+F4 is its system menu's Close.
TEST_F(LayerTest, MessageBoxClosesWithEnterSpaceAndAltF4)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_F4, Qt::AltModifier}};
    for (const auto& [key, modifiers] : keys)
        h.Do("show", [] { vcl::ShowMessage("Hello"); }).InMessageBox().Press(key, modifiers).In(form);
    h.Play();
    const auto log = h.LogOf("message box");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& entry) { return entry.event == "hide"; }), 3);
    EXPECT_EQ(h.InputWindow(), form->Widget());
}

TEST_F(LayerTest, LabelsAndPicturesLieUnderWindowedControls)
{
    // Created after every windowed control, the picture still lies under them, over the label.
    auto* image = new vcl::TImage(form);
    image->SetBounds(0, 0, 50, 50);
    const QObjectList& order = form->Widget()->children(); // bottom to top
    const auto at = [&](const vcl::TControl* c) { return order.indexOf(c->Widget()); };
    EXPECT_LT(at(form->Label1), at(image));
    EXPECT_LT(at(image), at(form->Button1));
    EXPECT_LT(at(form->Button1), at(form->Edit1));
    EXPECT_LT(at(form->Edit1), at(form->Memo1));
}

TEST_F(LayerTest, LabelAutoSizeTakesTheSizeOfItsCaption)
{
    form->Label1->Caption = "----";
    const int four = form->Label1->Width;
    form->Label1->Caption = "--------";
    EXPECT_EQ(form->Label1->Width, 2 * four);
    EXPECT_EQ(form->Label1->Left, 8);
    form->Label1->AutoSize = false;
    form->Label1->Width = 300;
    form->Label1->Caption = "-";
    EXPECT_EQ(form->Label1->Width, 300);
}

// Edit boxes and the memo draw a single dark border round a white inside, not a sunken frame.
TEST_F(LayerTest, EditBoxesAndTheMemoHaveASingleDarkBorder)
{
    form->Edit2->Text = "Text";
    for (const vcl::TWinControl* control : std::initializer_list<const vcl::TWinControl*>{form->Edit1, form->Edit2, form->Memo1}) {
        SCOPED_TRACE(control->Name());
        const QImage image = control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = image.width(), h = image.height();
        ASSERT_EQ(w, control->Width());
        int border = 0, inside = 0;
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1})
                border += image.pixel(x, y) == qRgb(0, 0, 0);
        for (int y = 1; y < h - 1; ++y)
            for (int x : {0, w - 1})
                border += image.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_EQ(border, 2 * w + 2 * (h - 2)) << "the outer ring is black";
        // Just inside it, the top and left are white (the memo's scroll bar stands on its right).
        for (int x = 1; x < w - 20; ++x)
            inside += image.pixel(x, 1) == qRgb(255, 255, 255);
        for (int y = 1; y < h - 1; ++y)
            inside += image.pixel(1, y) == qRgb(255, 255, 255);
        EXPECT_EQ(inside, (w - 21) + (h - 2)) << "no second, sunken ring";
    }
}

namespace {

QSize CaptionSize(const std::string& caption, int height, vcl::TFontStyles style)
{
    const QFontMetrics metrics(vcl::MapFont("System", height, style));
    return {metrics.horizontalAdvance(QString::fromStdString(caption)), metrics.height()};
}

} // namespace

// An auto-sized label on a window that is not shown yet is measured only when its size is read
// or it appears: whatever came in between, it has the size it would have had if measured at once,
// and its widget stands there when the window appears.
TEST_F(LayerTest, AutoSizedLabelsOnAHiddenWindowHaveTheirSizeWhenReadAndWhenShown)
{
    struct Case {
        const char* what;
        std::function<void(vcl::TLabel*)> steps;
        QSize size;
    };
    const std::vector<Case> cases{
        {"caption, then moved",
         [](vcl::TLabel* l) {
             l->Caption = "Moved along";
             l->Left = 40;
             l->Top = 5;
         },
         CaptionSize("Moved along", -13, vcl::fsNone)},
        {"caption, then a size given", [](vcl::TLabel* l) {
             l->Caption = "Given";
             l->SetBounds(1, 2, 70, 9);
         }, QSize(70, 9)},
        {"caption, AutoSize off, then a larger font",
         [](vcl::TLabel* l) {
             l->Caption = "Kept";
             l->AutoSize = false;
             l->Font->Height = -24;
         },
         CaptionSize("Kept", -13, vcl::fsNone)},
        {"caption, then a bold font", [](vcl::TLabel* l) {
             l->Caption = "Bolder";
             l->Font->Style = vcl::fsBold;
         }, CaptionSize("Bolder", -13, vcl::fsBold)},
        {"a width given, then a caption", [](vcl::TLabel* l) {
             l->Width = 300;
             l->Caption = "x";
         }, CaptionSize("x", -13, vcl::fsNone)},
    };
    std::vector<vcl::TLabel*> labels;
    for (const Case& c : cases) {
        auto* label = new vcl::TLabel(dialog);
        label->SetBounds(3, 60, 10, 10);
        c.steps(label);
        labels.push_back(label);
    }
    // Read on one of two runs only: a label never read is measured when it appears.
    for (std::size_t i = 0; i < cases.size(); i += 2) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(QSize(labels[i]->Width, labels[i]->Height), cases[i].size);
    }
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    h.Click(form->Button1)
        .In(dialog)
        .Do("shown",
            [&] {
                for (std::size_t i = 0; i < cases.size(); ++i) {
                    SCOPED_TRACE(cases[i].what);
                    const vcl::TLabel* l = labels[i];
                    EXPECT_EQ(l->Widget()->geometry(), QRect(QPoint(l->Left, l->Top), cases[i].size));
                    EXPECT_EQ(QSize(l->Width, l->Height), cases[i].size);
                }
            })
        .In(dialog)
        .Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
}

// Colours and fonts set while a window is hidden are what it shows when it appears; on a shown
// window they show at once. A control keeps its own font when its window's font changes.
TEST_F(LayerTest, ColoursAndFontsSetWhileHiddenShowWhenTheWindowAppears)
{
    auto* label = new vcl::TLabel(dialog);
    auto* edit = new vcl::TEdit(dialog);
    label->Color = vcl::clBlue;
    label->Font->Color = vcl::clYellow;
    edit->Color = vcl::clLime;
    dialog->Font->Height = -20; // after the controls took the dialog's -13
    const auto role = [](const vcl::TControl* c, QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        return c->Widget()->palette().color(g, r);
    };
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    h.Click(form->Button1)
        .In(dialog)
        .Do("shown",
            [&] {
                EXPECT_EQ(role(label, QPalette::Window), QColor(0, 0, 0xFF));
                EXPECT_EQ(role(label, QPalette::WindowText), QColor(0xFF, 0xFF, 0));
                EXPECT_EQ(role(edit, QPalette::Base), QColor(0, 0xFF, 0));
                // A hidden selection in an inactive window: drawn in the box's own colours.
                EXPECT_EQ(role(edit, QPalette::Highlight, QPalette::Inactive), QColor(0, 0xFF, 0));
                EXPECT_EQ(label->Widget()->font().pixelSize(), 13);
                EXPECT_EQ(edit->Widget()->font().pixelSize(), 13);
                EXPECT_EQ(dialog->Widget()->font().pixelSize(), 20);
                label->Color = vcl::clRed;
                EXPECT_EQ(role(label, QPalette::Window), QColor(0xFF, 0, 0));
            })
        .In(dialog)
        .Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
}

// Lines added to a memo that is not shown are all there, in order, when read or shown.
TEST_F(LayerTest, MemoLinesAddedWhileHiddenAreAllThere)
{
    auto* memo = new vcl::TMemo(dialog);
    memo->SetBounds(0, 0, 150, 80);
    for (const char* line : {"one", "", "three"})
        memo->Lines->Add(line);
    EXPECT_EQ(memo->Lines->Count(), 3);
    EXPECT_EQ((*memo->Lines)[1], "");
    memo->Lines->Add("four");
    EXPECT_EQ(memo->Caption(), "one\r\n\r\nthree\r\nfour\r\n");
    memo->Lines->Clear();
    memo->Lines->Add("after");
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    h.Click(form->Button1)
        .In(dialog)
        .Do("shown", [&] { EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText(), "after"); })
        .In(dialog)
        .Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
}
