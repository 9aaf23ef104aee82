// Forms: the frame, modal showing, closing.

#include "LayerFixture.h"

#include <QEvent>
#include <QWidget>

namespace {

// Notes the first paint of a window after each "show" in the list.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::vector<std::string>& order) : order_(order) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !order_.empty() && order_.back() == "show")
            order_.push_back("painted");
        return false;
    }

private:
    std::vector<std::string>& order_;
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

// A dialog counts as appeared once its window has been painted: each showing activates it once,
// after that paint, also when the dialog has been shown and painted before.
TEST_F(LayerTest, AModalFormActivatesOnceEachShowingAfterItsFirstPaint)
{
    std::vector<std::string> order;
    FirstPaint spy(order);
    dialog->Widget()->installEventFilter(&spy);
    dialog->OnActivate = [&](vcl::TObject*) {
        order.push_back("activated");
        dialog->Widget()->repaint(); // a later paint activates nothing
    };
    form->Button1->OnClick = [&](vcl::TObject*) {
        order.push_back("show");
        dialog->ShowModal();
        order.push_back("closed");
    };
    for (int showing = 0; showing < 2; ++showing)
        h.Click(form->Button1).In(dialog).Press(Qt::Key_X, Qt::AltModifier);
    h.Play();
    const std::vector<std::string> once{"show", "painted", "activated", "closed"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(order, twice);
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
        OnCreate = [this](vcl::TObject*) {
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
