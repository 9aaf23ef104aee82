#include "Memo.h"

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

void TStrings::Add(const std::string& line) { memo_->memo_->appendPlainText(QString::fromStdString(line)); }

void TStrings::Clear() { memo_->memo_->clear(); }

int TStrings::Count() const
{
    const QString text = memo_->memo_->toPlainText();
    return text.isEmpty() ? 0 : memo_->memo_->document()->blockCount();
}

std::string TStrings::operator[](int index) const
{
    return memo_->memo_->document()->findBlockByNumber(index).text().toStdString();
}

std::string TStrings::Text() const
{
    std::string text;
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

void TMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    memo_->setReadOnly(readOnly);
    if (readOnly) // the caret stays, for reading with the keyboard
        memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int TMemo::GetSelStart() const { return memo_->textCursor().selectionStart(); }

void TMemo::SetSelStart(int start)
{
    QTextCursor cursor = memo_->textCursor();
    cursor.setPosition(start);
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}

int TMemo::GetSelLength() const
{
    const QTextCursor cursor = memo_->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TMemo::SetSelLength(int length)
{
    QTextCursor cursor = memo_->textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}

int TMemo::TopLine() const { return memo_->verticalScrollBar()->value(); }

std::string TMemo::GetText() const { return Lines->Text(); }

void TMemo::SetText(std::string text) { memo_->setPlainText(QString::fromStdString(text)); }

void TMemo::ApplyColor() { SetPaletteColor(QPalette::Base, Color); }

} // namespace vcl
