/*
 * Sizes a caption to its text lazily. With AutoSize on, a change of text or font marks a
 * measurement as pending; it is carried out at once when the label is visible, otherwise when
 * UpdateSize or Prepare runs, so several changes before that cost one measurement. An explicit
 * SetBounds cancels what is pending.
 */
#include "Label.h"

#include "Text.h"

#include <QFontMetrics>
#include <QLabel>

namespace vcl {

namespace {

QLabel* NewLabel()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    label->setMargin(0);
    label->setIndent(0);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

} // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, NewLabel())
{
    // Set before ApplyFont, which reaches AdjustSize and uses label_ there.
    label_ = static_cast<QLabel*>(Widget());
    ApplyColor();
    ApplyFont();
}

std::string TLabel::GetText() const { return ToStdString(label_->text()); }

void TLabel::SetText(std::string text)
{
    label_->setText(ToQString(text));
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    if (!autoSize && measurePending_)
        Measure(); // the caption's size as it was when AutoSize went off
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::ApplyFont()
{
    TControl::ApplyFont();
    AdjustSize();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    measurePending_ = false; // a size given outright stands until the caption or font changes
    TControl::SetBounds(left, top, width, height);
}

void TLabel::AdjustSize()
{
    if (!autoSize_)
        return;
    measurePending_ = true;
    if (label_->isVisible())
        Measure();
}

void TLabel::UpdateSize() const
{
    if (measurePending_)
        const_cast<TLabel*>(this)->Measure();
}

void TLabel::Prepare()
{
    TControl::Prepare();
    UpdateSize();
}

void TLabel::Measure()
{
    const QFontMetrics metrics(label_->font());
    const QString text = label_->text();
    // Going through SetBounds also clears measurePending_, which ends the wait; left and top are
    // passed back unchanged.
    SetBounds(left_, top_, metrics.horizontalAdvance(text), metrics.height());
}

} // namespace vcl
