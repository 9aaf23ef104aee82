// Forms: the frame, modal showing, closing.

#include "LayerFixture.h"

#include "Caption.h"
#include "Placement.h"
#include "SystemInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Notes the first paint of a window after each showing in the list, with what it paints.
class FirstPaint : public QObject {
public:
    FirstPaint(std::vector<std::string>& order, std::function<std::string()> seen) : order_(order), seen_(seen) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_.contains(std::count(order_.begin(), order_.end(), "show"))) {
            painted_.insert(std::count(order_.begin(), order_.end(), "show"));
            order_.push_back("painted " + seen_());
        }
        return false;
    }

private:
    std::vector<std::string>& order_;
    std::function<std::string()> seen_;
    std::set<long> painted_{0};
};

} // namespace

TEST_F(LayerTest, OuterPlaceAndSizeMapThroughTheClassicFrame)
{
    form->SetBounds(-4, -4, 648, 488);
    const QRect client = form->Widget()->geometry();
    EXPECT_EQ(client, QRect(0, 20, 640, 460));
    EXPECT_EQ(form->ClientWidth, 640);
    EXPECT_EQ(form->ClientHeight, 460);

    dialog->ClientWidth = 427;
    dialog->ClientHeight = 77;
    dialog->Left = 103;
    dialog->Top = 199;
    EXPECT_EQ(dialog->Width, 435);
    EXPECT_EQ(dialog->Height, 105);
    EXPECT_EQ(dialog->Widget()->geometry(), QRect(107, 223, 427, 77));
    EXPECT_EQ(dialog->Widget()->minimumSize(), dialog->Widget()->maximumSize()); // fixed size
}

TEST_F(LayerTest, ShowModalRunsUntilModalResultAndGivesTheActivationBack)
{
    vcl::TModalResult result = -1;
    form->Button1->OnClick = [&](vcl::TObject*) { result = dialog->ShowModal(); };
    h.Click(form->Button1)
        .In(dialog)
        .Do("while shown", [&] {
            EXPECT_TRUE(dialog->Modal());
            EXPECT_EQ(dialog->activations, 1);
            EXPECT_TRUE(dialog->Button1->Focused()); // the first tab stop
            EXPECT_EQ(result, -1);
        })
        .Now()
        .Click(form->Button2) // the main form takes no input meanwhile
        .In(dialog)
        .Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_FALSE(dialog->Modal());
    EXPECT_EQ(dialog->activations, 1);
    EXPECT_TRUE(form->events.empty()) << form->events.front();
    EXPECT_EQ(app->InputWindow(), form->Widget());
    EXPECT_TRUE(form->Button1->Focused());
    EXPECT_THROW(form->ShowModal(), vcl::EInvalidOperation); // already visible
}

// Each showing activates the dialog once, before its window is first drawn: its first frame
// shows what OnActivate has set, also when the dialog has been shown and painted before.
TEST_F(LayerTest, AModalFormActivatesOnceEachShowingBeforeItsFirstFrame)
{
    std::vector<std::string> order;
    FirstPaint spy(order, [&] { return dialog->Button1->Caption(); });
    dialog->Widget()->installEventFilter(&spy);
    int showings = 0;
    dialog->OnActivate = [&](vcl::TObject*) {
        order.push_back("activated");
        dialog->Button1->Caption = "E&xit " + std::to_string(showings);
    };
    form->Button1->OnClick = [&](vcl::TObject*) {
        ++showings;
        order.push_back("show");
        dialog->ShowModal();
        order.push_back("closed");
    };
    for (int showing = 0; showing < 2; ++showing)
        h.Click(form->Button1).In(dialog).Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
    EXPECT_EQ(order, (std::vector<std::string>{"show", "activated", "painted E&xit 1", "closed", "show", "activated",
                                                "painted E&xit 2", "closed"}));
}

// A countdown begun in the activation counts from when the first frame is on the screen; one
// begun later counts from then.
TEST_F(LayerTest, ATimerEnabledInTheActivationCountsFromTheFirstFrameOnTheScreen)
{
    h.SetFrameDelay(40);
    auto* timer = new vcl::TTimer(dialog);
    timer->Enabled = false;
    timer->Interval = 1200;
    timer->OnTimer = [&](vcl::TObject*) {
        timer->Enabled = false;
        dialog->Close();
    };
    bool inActivation = true;
    dialog->OnActivate = [&](vcl::TObject*) {
        if (inActivation)
            timer->Enabled = true;
    };
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    h.Click(form->Button1)
        .In(form)
        .Do("not in the activation", [&] { inActivation = false; })
        .Click(form->Button1)
        .In(dialog)
        .Wait(100)
        .In(dialog)
        .Do("enabled by hand", [&] { timer->Enabled = true; });
    h.Play();
    const auto spans = h.Showings("SampleDialog");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].second - spans[0].first, 40 + 1200); // drawn at 40 ms, then 1200 ms on the screen
    EXPECT_EQ(spans[1].second - spans[1].first, 40 + 100 + 1200);
    EXPECT_FALSE(timer->Enabled);
    EXPECT_EQ(h.PendingTimers(), 0);
}

TEST_F(LayerTest, ModalShowingsNest)
{
    TSampleDialog* inner = nullptr;
    app->CreateForm(inner);
    inner->Name = "Inner";
    std::vector<std::string> order;
    dialog->Button1->OnClick = [&](vcl::TObject*) {
        order.push_back("inner opens");
        inner->ShowModal();
        order.push_back("inner closed");
        dialog->Close();
    };
    form->Button1->OnClick = [&](vcl::TObject*) {
        dialog->ShowModal();
        order.push_back("outer closed");
    };
    h.Click(form->Button1).Click(dialog->Button1).Now().Click(dialog->Button1).In(inner).CloseWindow();
    h.Play();
    EXPECT_EQ(order, (std::vector<std::string>{"inner opens", "inner closed", "outer closed"}));
    std::vector<std::string> shown;
    for (const auto& e : h.Log())
        shown.push_back(e.event + " " + e.window);
    EXPECT_EQ(shown, (std::vector<std::string>{"show SampleForm", "show SampleDialog", "show Inner", "hide Inner",
                                                "hide SampleDialog"}));
}

TEST_F(LayerTest, CloseInItsThreeCases)
{
    // Hidden, not the main form: nothing changes.
    dialog->Close();
    EXPECT_FALSE(dialog->Visible);
    EXPECT_EQ(dialog->ModalResult, vcl::mrNone);
    EXPECT_FALSE(app->Terminated);

    // Modal: ModalResult becomes mrCancel, through the system menu too.
    vcl::TModalResult result = -1;
    form->Button1->OnClick = [&](vcl::TObject*) { result = dialog->ShowModal(); };
    h.Click(form->Button1).In(dialog).CloseWindow();
    h.Play();
    EXPECT_EQ(result, vcl::mrCancel);

    // Shown, not modal: hidden.
    dialog->Visible = true;
    dialog->Close();
    EXPECT_FALSE(dialog->Visible);

    // The main form: the run ends.
    form->Close();
    EXPECT_TRUE(app->Terminated);
}

// Where dialogs draw their own caption bar, the client area lies below it, the window is as large
// as with the desktop's frame, and the bar's Close (no tab stop) ends the showing as the system
// menu's Close does.
TEST_F(LayerTest, ADialogsOwnCaptionBarHoldsItsClientAreaAndClosesIt)
{
    h.SetOwnDialogCaptions(true);
    TSampleDialog* own = nullptr;
    app->CreateForm(own);
    QAbstractButton* close = vcl::OwnCaptionClose(own->Widget());
    ASSERT_NE(close, nullptr);
    vcl::TModalResult result = -1;
    form->Button1->OnClick = [&](vcl::TObject*) { result = own->ShowModal(); };
    h.Click(form->Button1).In(own).Do("the caption bar's Close clicked", [&] {
        QWidget* window = own->Widget();
        const QMargins bar = vcl::OwnCaptionFrame;
        EXPECT_EQ(own->Button1->Widget()->geometry().topLeft(), QPoint(bar.left() + 10, bar.top() + 10));
        EXPECT_EQ(window->size(), QSize(own->ClientWidth + bar.left() + bar.right(),
                                        own->ClientHeight + bar.top() + bar.bottom()));
        EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(own->Button1->Focused());
        harness::input::Click(window->windowHandle(), close->mapTo(window, close->rect().center()));
    });
    h.Play();
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_FALSE(own->Visible);
    EXPECT_TRUE(form->events.empty()) << form->events.front();
    EXPECT_TRUE(form->Button1->Focused());
}

// A compositor that configures a dialog only once it has asked about its frame would never show
// one drawing its own caption bar: after a while the dialog is shown anew with the desktop's
// frame, modal as before, and the dialogs after it have that frame from the start.
TEST_F(LayerTest, ADialogNeverConfiguredWithItsOwnCaptionBarComesWithTheDesktopsFrame)
{
    h.SetOwnDialogCaptions(true);
    h.SetOwnCaptionDialogsUnconfigured(true);
    TSampleDialog* own = nullptr;
    app->CreateForm(own);
    TSampleDialog* earlier = nullptr; // made at the start too, shown later
    app->CreateForm(earlier);
    ASSERT_NE(vcl::OwnCaptionClose(own->Widget()), nullptr);
    vcl::TModalResult result = -1;
    form->Button1->OnClick = [&](vcl::TObject*) { result = own->ShowModal(); };
    h.Click(form->Button1).In(own).Do("with its own caption bar, not configured", [&] {
        EXPECT_NE(vcl::OwnCaptionClose(own->Widget()), nullptr);
    });
    h.Wait(vcl::ConfigureWait).In(own).Do("shown anew", [&] {
        QWidget* window = own->Widget();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(vcl::OwnCaptionClose(window), nullptr);
        EXPECT_EQ(window->windowFlags(), vcl::DialogFrame);
        EXPECT_EQ(own->Button1->Widget()->geometry().topLeft(), QPoint(10, 10));
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), form->Widget()->windowHandle());
        EXPECT_TRUE(own->Button1->Focused());
    });
    h.In(own).Press(Qt::Key_F4, Qt::AltModifier);
    h.Play();
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_FALSE(h.Failed());
    // The next dialog has the desktop's frame from the start, and so has one made before.
    TSampleDialog* next = nullptr;
    app->CreateForm(next);
    EXPECT_EQ(vcl::OwnCaptionClose(next->Widget()), nullptr);
    ASSERT_NE(vcl::OwnCaptionClose(earlier->Widget()), nullptr);
    form->Button1->OnClick = [&](vcl::TObject*) { result = earlier->ShowModal(); };
    h.Click(form->Button1).In(earlier).Do("shown with the desktop's frame", [&] {
        EXPECT_EQ(vcl::OwnCaptionClose(earlier->Widget()), nullptr);
        EXPECT_EQ(earlier->Widget()->windowFlags(), vcl::DialogFrame);
        EXPECT_EQ(earlier->Widget()->windowHandle()->transientParent(), form->Widget()->windowHandle());
    });
    h.In(earlier).Press(Qt::Key_F4, Qt::AltModifier);
    h.Play();
    EXPECT_FALSE(h.Failed());
}

// A dialog shown again soon after (a flash) is judged on its new showing, not on the last one's wait.
TEST_F(LayerTest, ADialogShownAgainIsJudgedOnItsNewShowing)
{
    h.SetOwnDialogCaptions(true);
    TSampleDialog* own = nullptr;
    app->CreateForm(own);
    form->Button1->OnClick = [&](vcl::TObject*) { own->Visible = true; };
    h.Click(form->Button1).Do("shown, configured, hidden; shown again, not configured yet", [&] {
        EXPECT_TRUE(own->Visible);
        own->Visible = false;
    });
    h.Wait(vcl::ConfigureWait - 100).Do("shown again", [&] {
        h.SetOwnCaptionDialogsUnconfigured(true);
        own->Visible = true;
    });
    h.Wait(200).Do("the first showing's wait is over: nothing judged", [&] {
        EXPECT_NE(vcl::OwnCaptionClose(own->Widget()), nullptr);
    });
    h.Wait(vcl::ConfigureWait).Do("the second showing's wait is over", [&] {
        EXPECT_EQ(vcl::OwnCaptionClose(own->Widget()), nullptr);
        EXPECT_TRUE(own->Visible);
        own->Visible = false;
    });
    h.Play();
    EXPECT_FALSE(h.Failed());
}

TEST_F(LayerTest, AMessageBoxNeverConfiguredWithItsOwnCaptionBarComesWithTheDesktopsFrame)
{
    h.SetOwnDialogCaptions(true);
    h.SetOwnCaptionDialogsUnconfigured(true);
    form->Button1->OnClick = [&](vcl::TObject*) { vcl::ShowMessage("Not yet"); };
    h.Click(form->Button1).InMessageBox().Do("with its own caption bar, not configured", [&] {
        EXPECT_NE(vcl::OwnCaptionClose(QApplication::activeModalWidget()), nullptr);
    });
    h.Wait(vcl::ConfigureWait).InMessageBox().Do("shown anew", [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(vcl::OwnCaptionClose(box), nullptr);
        EXPECT_EQ(box->windowFlags(), vcl::DialogFrame);
        EXPECT_EQ(box->contentsMargins(), QMargins());
        ASSERT_NE(box->windowHandle(), nullptr);
        EXPECT_EQ(box->windowHandle()->transientParent(), form->Widget()->windowHandle());
    });
    h.InMessageBox().Press(Qt::Key_Return);
    h.Play();
    EXPECT_FALSE(h.Failed());
    EXPECT_TRUE(form->Button1->Focused());
}

TEST_F(LayerTest, RunEndsWhenTheMainFormIsClosed)
{
    form->Visible = false;
    h.Do("shown", [&] { EXPECT_TRUE(form->Visible); }).CloseWindow();
    app->Run();
    EXPECT_TRUE(app->Terminated);
    EXPECT_FALSE(h.Failed());
}

TEST_F(LayerTest, HidingTheFocusedControlLeavesTheFocusWithTheForm)
{
    h.Click(form->Edit1).Do("hide", [&] {
        EXPECT_TRUE(form->Edit1->Focused());
        form->Edit1->Visible = false;
        EXPECT_EQ(form->ActiveControl(), nullptr);
        EXPECT_THROW(form->Edit1->SetFocus(), vcl::EInvalidOperation);
    });
    h.Play();
}

namespace {

class TOrderForm;
TOrderForm* OrderForm = nullptr;
std::vector<std::string> creation;

// Notes what it finds at each stage of its creation.
class TOrderForm : public vcl::TForm {
public:
    vcl::TButton* Button1;
    explicit TOrderForm(vcl::TComponent* owner) : vcl::TForm(owner)
    {
        creation.push_back(OrderForm == this ? "reference set" : "reference unset");
        Button1 = new vcl::TButton(this);
        Button1->Width = 147;
        creation.push_back("controls loaded");
        OnCreate = [](vcl::TObject*) {
            creation.push_back("OnCreate sees Button1 " + std::to_string(OrderForm->Button1->Width));
        };
    }
};

} // namespace

TEST_F(LayerTest, CreateFormSetsTheReferenceLoadsTheControlsThenRunsOnCreate)
{
    creation.clear();
    app->CreateForm(OrderForm);
    EXPECT_EQ(creation, (std::vector<std::string>{"reference set", "controls loaded", "OnCreate sees Button1 147"}));
    EXPECT_EQ(app->MainForm, form); // the first form created stays the main form
    EXPECT_FALSE(OrderForm->Visible);
    OrderForm = nullptr;
}

namespace {

QWindow* ParentOf(const QWidget* window) { return window->windowHandle() ? window->windowHandle()->transientParent() : nullptr; }

bool OffersMinimiseOrMaximise(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    return !(flags & Qt::CustomizeWindowHint) ||
           (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) != 0;
}

} // namespace

// Every modal window, form or message box, belongs to the window that took input when it opened:
// the desktop is told so, and it offers only the system menu's Close.
TEST_F(LayerTest, ModalWindowsBelongToTheWindowTheyWereOpenedFrom)
{
    TSampleDialog* inner = nullptr;
    app->CreateForm(inner);
    inner->Name = "Inner";
    dialog->Button1->OnClick = [&](vcl::TObject*) { inner->ShowModal(); };
    inner->Button1->OnClick = [&](vcl::TObject*) { vcl::ShowMessage("From the inner dialog"); };
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    form->Button2->OnClick = [&](vcl::TObject*) { vcl::ShowMessage("From the main form"); };
    h.Click(form->Button1)
        .In(dialog)
        .Do("the dialog", [&] {
            EXPECT_EQ(ParentOf(dialog->Widget()), form->Widget()->windowHandle());
            EXPECT_FALSE(OffersMinimiseOrMaximise(dialog->Widget()));
        })
        .Click(dialog->Button1)
        .In(inner)
        .Do("the inner dialog", [&] { EXPECT_EQ(ParentOf(inner->Widget()), dialog->Widget()->windowHandle()); })
        .Click(inner->Button1)
        .InMessageBox()
        .Do("the box from the inner dialog", [&] {
            EXPECT_EQ(ParentOf(h.InputWindow()), inner->Widget()->windowHandle());
            EXPECT_FALSE(OffersMinimiseOrMaximise(h.InputWindow()));
        })
        .InMessageBox()
        .Press(Qt::Key_Return)
        .In(inner)
        .CloseWindow()
        .In(dialog)
        .CloseWindow()
        .Click(form->Button2)
        .InMessageBox()
        .Do("the box from the main form", [&] {
            EXPECT_EQ(ParentOf(h.InputWindow()), form->Widget()->windowHandle());
            EXPECT_FALSE(OffersMinimiseOrMaximise(h.InputWindow()));
        })
        .InMessageBox()
        .Press(Qt::Key_Return);
    h.Play();
    EXPECT_FALSE(h.Failed());
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{"From the inner dialog", "From the main form"}));
}

// The desktop activates a window that a modal one blocks (the player has clicked it, or the modal
// window has been minimised and the player goes back to the program): the modal window comes
// back to the front with the keyboard.
TEST_F(LayerTest, ActivatingABlockedWindowBringsTheModalOneForwardWithTheKeyboard)
{
    form->Button1->OnClick = [&](vcl::TObject*) { dialog->ShowModal(); };
    form->Button2->OnClick = [&](vcl::TObject*) { vcl::ShowMessage("A rule"); };
    const auto clickMain = [&] { form->Widget()->windowHandle()->requestActivate(); };
    const auto keyboardIn = [](QWidget* window) {
        return [window] { EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle()); };
    };
    h.Click(form->Button1)
        .In(dialog)
        .Do("click on the main form", clickMain)
        .In(dialog)
        .Do("the dialog has the keyboard", keyboardIn(dialog->Widget()))
        .In(dialog)
        .Do("minimise the dialog", [&] {
            dialog->Widget()->showMinimized();
            clickMain();
        })
        .In(dialog)
        .Do("back from minimised", [&] {
            EXPECT_FALSE(dialog->Widget()->isMinimized());
            keyboardIn(dialog->Widget())();
        })
        .In(dialog)
        .Press(Qt::Key_X, Qt::AltModifier)
        .Click(form->Button2)
        .InMessageBox()
        .Do("click on the main form", clickMain)
        .InMessageBox()
        .Do("the box has the keyboard", [&] { keyboardIn(h.InputWindow())(); })
        .InMessageBox()
        .Press(Qt::Key_Return)
        .In(form)
        .Do("the main form has the keyboard again", keyboardIn(form->Widget()));
    h.Play();
    EXPECT_FALSE(h.Failed());
    EXPECT_TRUE(form->events.empty());
}

// The frame the desktop draws stays inside the work area: the window is moved in, and made
// smaller only where it cannot fit; Left, Top, Width and Height keep their values.
TEST(FitIn, MovesInAtTheLeftAndTopAndCutsAtTheRightAndBottom)
{
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QRect client, work;
        QMargins frame;
        bool fixedSize;
        QRect fitted;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, {0, 0, 1024, 768}, frame, false, {100, 100, 400, 300}}, // inside: unchanged
        {{0, 20, 1028, 752}, {0, 0, 1024, 768}, frame, false, {4, 30, 1016, 734}},    // the adapted main window
        {{0, 20, 640, 460}, {0, 0, 640, 480}, frame, false, {4, 30, 632, 446}},       // the designed one
        {{0, 20, 802, 582}, {0, 0, 800, 600}, QMargins(), false, {0, 20, 800, 580}},  // no frame: only cut
        {{0, 20, 1028, 752}, {0, 32, 1024, 700}, frame, false, {4, 62, 1016, 666}},   // under a top panel
        {{300, 200, 1000, 700}, {0, 0, 1024, 768}, frame, false, {300, 200, 720, 564}}, // cut, not moved
        {{900, 700, 200, 100}, {0, 0, 1024, 768}, frame, true, {820, 664, 200, 100}},  // a dialog past the corner
        {{-50, -50, 2000, 100}, {0, 0, 1024, 768}, frame, true, {4, 30, 2000, 100}},   // too wide: its left edge shows
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl::FitIn(c.client, c.frame, c.work, c.fixedSize), c.fitted)
            << c.client.x() << "," << c.client.y() << " " << c.client.width() << "x" << c.client.height();
}

TEST_F(LayerTest, TheFrameStaysInsideTheWorkAreaAlsoWhenTheScreenShrinks)
{
    h.SetDesktopFrame(QMargins(4, 30, 4, 4));
    h.SetScreenSize(1024, 768);
    form->Visible = false;
    form->Visible = true;
    form->SetBounds(-4, -4, 1036, 780);
    EXPECT_EQ(form->Widget()->geometry(), QRect(4, 30, 1016, 734));
    h.Do("the screen shrinks", [&] { h.SetScreenSize(640, 480); })
        .Do("fitted again", [&] {
            EXPECT_EQ(form->Widget()->geometry(), QRect(4, 30, 632, 446));
            EXPECT_EQ(form->Left, -4);
            EXPECT_EQ(form->Top, -4);
            EXPECT_EQ(form->Width, 1036);
            EXPECT_EQ(form->Height, 780);
            EXPECT_EQ(form->Button1->Widget()->pos(), QPoint(8, 30)); // the controls keep their places
        });
    h.Play();
}
