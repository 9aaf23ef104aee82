/*
 * Shows a radio button through a Qt widget whose own checking and grouping are switched off, so
 * that checked_ decides the state and the widget displays it. A click or Space arrives as Qt's
 * clicked signal and passes through Press to SetChecked. An arrow key passes through ArrowKey to
 * SelectNeighbour, which moves the focus and then calls SetChecked too. The group is found afresh
 * each time, by walking the owner's components.
 */
#include "RadioButton.h"

#include "Text.h"

#include "EventLoop.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace vcl {

class RadioWidget : public QRadioButton {
protected:
    // The check mark follows Checked alone; a press asks for it through the clicked signal.
    void nextCheckState() override {}
    // The whole box takes the press, not only the circle and the caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Qt's button would move the focus on an arrow key by itself; ignoring the event passes it to
    // the parent widget instead.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->ignore();
            return;
        default:
            QRadioButton::keyPressEvent(event);
        }
    }
};

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new RadioWidget)
{
    radio_ = static_cast<RadioWidget*>(Widget());
    // In an auto-exclusive group Qt refuses to uncheck the checked button, so setChecked(false)
    // would have no effect.
    radio_->setAutoExclusive(false);
    QObject::connect(radio_, &QRadioButton::clicked, [this] {
        RunHandler([this] { Press(); });
    });
    SetTabStop(false);
    ApplyColor();
    ApplyFont();
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked_ == checked)
        return;
    // Stored before the others are told and OnClick runs, so a nested call with the same value
    // returns at the test above.
    checked_ = checked;
    SetTabStop(checked);
    radio_->setChecked(checked);
    if (!checked)
        return;
    if (TComponent* owner = Owner()) {
        for (int i = 0; i < owner->ComponentCount; ++i) {
            auto* other = dynamic_cast<TRadioButton*>(owner->Components[i]);
            if (other && other != this)
                other->SetChecked(false);
        }
    }
    if (OnClick)
        OnClick(this);
}

void TRadioButton::SelectNeighbour(bool forward)
{
    TComponent* owner = Owner();
    if (!owner)
        return;
    std::vector<TRadioButton*> group;
    for (int i = 0; i < owner->ComponentCount; ++i) {
        auto* radio = dynamic_cast<TRadioButton*>(owner->Components[i]);
        // This button stays in the list even when it cannot take the focus, since its place is
        // looked up below.
        if (radio && (radio == this || radio->CanFocus()))
            group.push_back(radio);
    }
    // Stable, so buttons with equal TabOrder keep their component order.
    std::stable_sort(group.begin(), group.end(),
                     [](const TRadioButton* a, const TRadioButton* b) { return a->TabOrder < b->TabOrder; });
    const auto here = std::find(group.begin(), group.end(), this) - group.begin();
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    // Adding count - 1 steps back without going negative: of three, place 0 goes back to (0 + 2) %
    // 3 = 2, and place 2 goes on to 3 % 3 = 0.
    TRadioButton* next = group[static_cast<std::size_t>((here + (forward ? 1 : count - 1)) % count)];
    next->TakeFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->SetChecked(true);
}

void TRadioButton::Press()
{
    if (!checked_)
        SetChecked(true);
}

std::string TRadioButton::GetText() const { return ToStdString(radio_->text()); }

void TRadioButton::SetText(std::string text)
{
    radio_->setText(ToQString(text));
    // Qt's setText makes a shortcut from an ampersand in the caption, so it is cleared after each
    // new text.
    radio_->setShortcut(QKeySequence()); // access keys are the form's
}

bool TRadioButton::ArrowKey(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    RunHandler([this, forward] { SelectNeighbour(forward); });
    return true;
}

} // namespace vcl
