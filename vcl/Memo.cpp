/*
 * Buffers lines added to a text box and reads them back. While the box is not visible, added lines
 * collect in pendingLines_, and Box() moves them into the document in one append; when it is
 * visible, that happens at once. Reading lines, the selection or the scroll position goes through
 * Box() and so sees the pending lines, while clearing or replacing the text drops them.
 */
#include "Memo.h"

#include "Text.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vcl {

class MemoWidget : public QPlainTextEdit {
protected:
    // A read-only box takes no text from an input method either: Qt would insert a commit as
    // long as the text can be selected with the mouse.
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (isReadOnly()) {
            event->ignore();
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled && isReadOnly())
            return false;
        return QPlainTextEdit::inputMethodQuery(query);
    }
};

void TStrings::Add(const std::string& line)
{
    memo_->pendingLines_.push_back(line);
    if (memo_->memo_->isVisible())
        memo_->Box();
}

void TStrings::Clear()
{
    // Without this, the next Box() would append the old lines to the emptied document.
    memo_->pendingLines_.clear();
    memo_->memo_->clear();
}

int TStrings::Count() const
{
    const QString text = memo_->Box()->toPlainText();
    // An empty document still has one block, so the text is tested first; a single empty line
    // counts as 0 too.
    return text.isEmpty() ? 0 : memo_->memo_->document()->blockCount();
}

std::string TStrings::operator[](int index) const
{
    // Counts from 0; an index past the end finds an invalid block, whose text is empty.
    return ToStdString(memo_->Box()->document()->findBlockByNumber(index).text());
}

std::string TStrings::Text() const
{
    std::string text;
    // The last line gets the ending too: "a" and "b" give "a\r\nb\r\n".
    for (int i = 0; i < Count(); ++i)
        text += (*this)[i] + "\r\n";
    return text;
}

TMemo::TMemo(TComponent* owner)
    : TWinControl(owner, new MemoWidget), Lines(new TStrings(this)), lines_(Lines)
{
    memo_ = static_cast<MemoWidget*>(Widget());
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setWordWrapMode(QTextOption::WordWrap);
    memo_->setTabChangesFocus(true);
    memo_->setUndoRedoEnabled(false);
    memo_->document()->setDocumentMargin(2);
    memo_->setFrameStyle(QFrame::Box | QFrame::Plain); // a single dark border
    memo_->setLineWidth(1);
    SetColor(clWindow);
    ApplyFont();
}

TMemo::~TMemo() = default;

MemoWidget* TMemo::Box() const
{
    if (!pendingLines_.empty()) {
        QStringList lines;
        for (const std::string& line : pendingLines_)
            lines.push_back(ToQString(line));
        pendingLines_.clear();
        memo_->appendPlainText(lines.join(QLatin1Char('\n')));
    }
    return memo_;
}

void TMemo::Prepare()
{
    TWinControl::Prepare();
    Box();
}

void TMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // Comes first because setReadOnly resets the interaction flags; with false it restores the
    // editing ones.
    memo_->setReadOnly(readOnly);
    if (readOnly) // the caret stays, for reading with the keyboard
        memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int TMemo::GetSelStart() const { return Box()->textCursor().selectionStart(); }

void TMemo::SetSelStart(int start)
{
    QTextCursor cursor = Box()->textCursor();
    // Moves the anchor too, which drops the selection, so the start has to be set before the
    // length.
    cursor.setPosition(start);
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}

int TMemo::GetSelLength() const
{
    const QTextCursor cursor = Box()->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TMemo::SetSelLength(int length)
{
    QTextCursor cursor = Box()->textCursor();
    const int start = cursor.selectionStart();
    // Puts the anchor at the start, so that the next move extends from there: start 3 and length 4
    // select characters 3 to 6, with the caret at 7.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}

// QPlainTextEdit scrolls vertically by lines, wrapped ones included, so the value is a line number
// from 0, not pixels.
int TMemo::TopLine() const { return Box()->verticalScrollBar()->value(); }

std::string TMemo::GetText() const { return Lines->Text(); }

void TMemo::SetText(std::string text)
{
    pendingLines_.clear();
    memo_->setPlainText(ToQString(text));
}

void TMemo::ApplyColor() { SetPaletteColor(QPalette::Base, Color); }

} // namespace vcl
