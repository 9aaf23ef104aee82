// Setter and event semantics of the components.

#include "LayerFixture.h"

#include <QImage>
#include <QPixmap>

#include <initializer_list>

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
