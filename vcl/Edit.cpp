#include "Edit.h"

#include "Text.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QValidator>

#include <algorithm>

namespace vcl {

namespace {

// Removes `excess` code points that end at `end`, keeping surrogate pairs whole.
void RemoveBefore(QString& text, int& end, int excess)
{
    int start = end;
    while (excess > 0 && start > 0) {
        --start;
        if (text.at(start).isLowSurrogate() && start > 0 && text.at(start - 1).isHighSurrogate())
            --start;
        --excess;
    }
    text.remove(start, end - start);
    end = start;
}

bool EndsLine(QChar c)
{
    switch (c.unicode()) {
    case 0x0000: // the end of a text, where the clipboard's text ended
    case u'\n':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The box holds one line, and only what it shows: of a text inserted with a line break (pasted,
// dropped, committed) the first line is kept; other control characters (a tab, an escape) are
// refused. The box never holds such a character, so any in the text came with what was just
// inserted, which ends at the cursor.
QString OneLine(const QString& input, int& pos)
{
    QString text = input;
    const qsizetype lineEnd = std::find_if(text.begin(), text.end(), EndsLine) - text.begin();
    if (lineEnd < text.size()) {
        const qsizetype cut = std::max<qsizetype>(pos, lineEnd + 1);
        text.remove(lineEnd, std::min(cut, text.size()) - lineEnd);
        pos = static_cast<int>(std::min<qsizetype>(pos, lineEnd));
    }
    QString kept;
    kept.reserve(text.size());
    int newPos = pos;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).category() == QChar::Other_Control || EndsLine(text.at(i))) {
            if (i < pos)
                --newPos;
            continue;
        }
        kept += text.at(i);
    }
    pos = newPos;
    return kept;
}

// Keeps half characters out of the box: an unpaired surrogate, however it comes (typed,
// pasted, dropped, committed by an input method), is dropped. Keeps the text within the limit:
// what goes over it is cut from the text just inserted, which ends at the cursor, a whole
// character at a time.
class LengthLimit : public QValidator {
public:
    LengthLimit(const TEdit* edit, QObject* parent) : QValidator(parent), edit_(edit) {}

    State validate(QString& input, int& pos) const override
    {
        input = WithoutLoneSurrogates(OneLine(input, pos), &pos);
        const int limit = edit_->MaxLength;
        if (limit <= 0)
            return Acceptable;
        int excess = CodePointCount(input) - limit;
        if (excess <= 0)
            return Acceptable;
        RemoveBefore(input, pos, excess);
        excess = CodePointCount(input) - limit;
        if (excess > 0) { // the rest of the text was already over the limit: keep its head
            int end = static_cast<int>(input.size());
            RemoveBefore(input, end, excess);
            pos = std::min(pos, static_cast<int>(input.size()));
        }
        return Acceptable;
    }

private:
    const TEdit* edit_;
};

} // namespace

class EditWidget : public QLineEdit {
public:
    bool composing = false;
    bool keepSelection = false;

protected:
    // A single dark border, as the memo has, in place of a sunken frame.
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        QLineEdit::inputMethodEvent(event);
        composing = !event->preeditString().isEmpty();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        composing = false; // the input method ends its composition with the focus
        // Qt drops the selection when the focus leaves; a box that shows its selection keeps it.
        const int start = selectionStart();
        const int length = selectionLength();
        const int cursor = cursorPosition();
        QLineEdit::focusOutEvent(event);
        if (keepSelection && start >= 0 && length > 0 && !hasSelectedText()) {
            if (cursor == start)
                setSelection(start + length, -length);
            else
                setSelection(start, length);
        }
    }
};

namespace {

bool InsidePair(const QString& text, int at)
{
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate();
}

// The cursor and the selection's ends stand between characters, never between the two halves
// of a pair: a click on a character the font lacks can put them there, and what is typed there
// would split the pair, whose halves are then dropped. Each end moves on past the pair the way
// it was going.
void KeepOffHalfPairs(QLineEdit* box, int old, int now)
{
    const QString text = box->text();
    const int step = now >= old ? 1 : -1;
    if (!box->hasSelectedText()) {
        if (InsidePair(text, now))
            box->setCursorPosition(now + step);
        return;
    }
    const int start = box->selectionStart();
    const int end = start + box->selectionLength();
    const int anchor = now == start ? end : start;
    const int cursor = InsidePair(text, now) ? now + step : now;
    const int fixedAnchor = InsidePair(text, anchor) ? (anchor < cursor ? anchor - 1 : anchor + 1) : anchor;
    if (cursor != now || fixedAnchor != anchor)
        box->setSelection(fixedAnchor, cursor - fixedAnchor);
}

} // namespace

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new EditWidget)
{
    edit_ = static_cast<EditWidget*>(Widget());
    QObject::connect(edit_, &QLineEdit::cursorPositionChanged, edit_,
                     [box = edit_](int old, int now) { KeepOffHalfPairs(box, old, now); });
    QObject::connect(edit_, &QLineEdit::selectionChanged, edit_, [box = edit_] {
        KeepOffHalfPairs(box, box->cursorPosition(), box->cursorPosition());
    });
    edit_->setMaxLength(32767);
    edit_->setValidator(new LengthLimit(this, edit_));
    edit_->setFrame(false);
    edit_->setTextMargins(2, 2, 2, 2); // the text stands where it did inside a 2-pixel frame
    SetColor(clWindow);
    ApplyFont();
    SetHideSelection(true);
}

std::string TEdit::GetText() const { return ToStdString(edit_->text()); }

void TEdit::SetText(std::string text)
{
    QString value = ToQString(text);
    int end = static_cast<int>(value.size());
    value = OneLine(value, end);
    if (maxLength_ > 0 && CodePointCount(value) > maxLength_) {
        end = static_cast<int>(value.size());
        RemoveBefore(value, end, CodePointCount(value) - maxLength_);
    }
    edit_->setText(value); // the program's text ends any composition
    edit_->composing = false;
}

void TEdit::SetMaxLength(int maxLength) { maxLength_ = maxLength; }

void TEdit::SetHideSelection(bool hide)
{
    hideSelection_ = hide;
    edit_->keepSelection = !hide;
    const QPalette& palette = edit_->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);
    // In an inactive window a hidden selection is drawn in the box's own colours.
    SetPaletteColor(QPalette::Highlight, hide ? ToQColor(Color) : highlight, QPalette::Inactive);
    SetPaletteColor(QPalette::HighlightedText, hide ? ToQColor(Font->Color) : highlighted, QPalette::Inactive);
    ApplyPaletteIfShown();
}

void TEdit::SelectAll() { edit_->selectAll(); }

std::string TEdit::SelText() const { return ToStdString(edit_->selectedText()); }

bool TEdit::Composing() const { return edit_->composing; }

void TEdit::TakeFocus(int reason)
{
    TWinControl::TakeFocus(reason);
    if (reason != Qt::MouseFocusReason)
        edit_->selectAll();
}

void TEdit::ApplyColor()
{
    SetPaletteColor(QPalette::Base, Color);
    SetHideSelection(hideSelection_);
}

} // namespace vcl
