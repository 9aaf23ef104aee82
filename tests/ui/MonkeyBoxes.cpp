/*
 * Foretells what an input will do to the text of a line edit and reports when the box ends up with
 * something else. Boxes filters the events of the whole application: an input event first settles
 * the one before it, then the text, cursor and selection are read before the box handles the
 * event, and a Prediction is stored. Settle later runs that prediction on the new text and expects
 * the other boxes to be unchanged. The model, the texts held so far and the released flags are
 * shared by these steps; Set and Release adjust them when a text changes for other reasons than
 * input.
 */
#include "MonkeyBoxes.h"

#include "Harness.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>


namespace monkey {

// A surrogate pair counts as one and a lone half also as one, so "a" with one emoji gives 2 though
// it has three UTF-16 units. The limit of the boxes is counted in this way.
int CodePoints(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return count;
}

// Copies pairs whole and skips halves without a partner. A high half must be followed directly by
// a low one to count as a pair.
QString WithoutLoneSurrogates(const QString& text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate()) {
            kept += c;
        }
    }
    return kept;
}

namespace {

// The first `count` code points of a text.
QString Head(const QString& text, int count)
{
    // Here i runs over UTF-16 units while count runs over code points, so the cut does not fall
    // inside a pair. A count of zero gives an empty text.
    qsizetype i = 0;
    for (; i < text.size() && count > 0; ++i, --count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return text.left(i);
}

// A type listed here makes the filter settle the boxes, even if it gets no prediction of its own,
// such as a mouse press. Key releases are left out.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// A character no keyboard layout leaves out of a box: letters, digits, marks, punctuation,
// symbols and the blank.
bool PlainlyPrintable(const QString& text)
{
    // Judges by the first code point alone. Combining marks, format characters and lone surrogates
    // end up in the default below, and ForKey then accepts that the box may ignore them.
    if (text.isEmpty())
        return false;
    const char32_t c = text.at(0).isHighSurrogate() && text.size() > 1 ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                                                                       : text.at(0).unicode();
    // The blank needs its own test, because its category is a separator and not in the list below.
    if (c == U' ')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

// The vectors are sized from boxes_, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so boxes_ has to be declared before them. names
// runs parallel to boxes, one name for each.
Boxes::Boxes(std::vector<QLineEdit*> boxes, std::vector<std::string> names, int limit,
             std::function<void(const std::string&)> fail)
    : boxes_(std::move(boxes)), names_(std::move(names)), limit_(limit), fail_(std::move(fail)),
      model_(boxes_.size()), released_(boxes_.size(), false), held_(boxes_.size())
{
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        model_[i] = boxes_[i]->text();
    // On the application, the filter sees an event before the box does, which is what lets it read
    // the text as it was.
    qApp->installEventFilter(this);
}

// Uses qApp, so the application object must still exist at this point.
Boxes::~Boxes() { qApp->removeEventFilter(this); }

// Gives -1 for an object that is not one of the boxes. Callers that use the result as a place in
// held_ must pass one of them.
int Boxes::Index(const QObject* widget) const
{
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i] == widget)
            return static_cast<int>(i);
    }
    return -1;
}

Boxes::State Boxes::Read(const QLineEdit* box)
{
    State state;
    state.text = box->text();
    // Without a selection selectionStart gives -1, so the cursor stands in for both ends; start
    // equal to end then means that nothing is selected. The end is the place after the last
    // selected character.
    if (box->hasSelectedText()) {
        state.start = box->selectionStart();
        state.end = box->selectionEnd();
    } else {
        state.start = state.end = box->cursorPosition();
    }
    return state;
}

// What a box keeps of a text that comes in: its first line (a line break or a NUL ends it),
// without the control characters it does not show.
QString FirstLineShown(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tested before the category, as NUL, the line breaks \n and \r, and 0x85 are control
        // characters too and would be skipped instead of ending the text. "ab\tc\nd" gives "abc".
        if (u == 0 || u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029)
            break;
        if (c.category() != QChar::Other_Control)
            kept += c;
    }
    return kept;
}

// The inserted text replaces the selection, is cleaned, and is then cut to the room left. With a
// limit of 5, "abcd" with "bc" selected and "xyzw" coming in, head and tail leave room for 3,
// which gives "axyzd". Cleaning comes first so that dropped characters use up no room.
QString Boxes::Insert(const State& before, const QString& inserted, int limit)
{
    const QString head = before.text.left(before.start);
    const QString tail = before.text.mid(before.end);
    // A box already over the limit has no room, not a negative one.
    const int room = std::max(0, limit - CodePoints(head) - CodePoints(tail));
    return head + Head(WithoutLoneSurrogates(FirstLineShown(inserted)), room) + tail;
}

Boxes::Prediction Boxes::Exactly(const QString& text) const
{
    // The text is captured by value, because the prediction runs after the caller has returned.
    return [text](const QString& after) { return after == text; };
}

// The text with one stretch taken out of it (a word or a character deleted), or unchanged.
Boxes::Prediction Boxes::Removal(const State& before) const
{
    const QString text = before.text;
    return [text](const QString& after) {
        // Nothing longer can come from a removal, and the check also keeps text.at(same) within
        // bounds below.
        if (after.size() > text.size())
            return false;
        qsizetype same = 0;
        while (same < after.size() && after.at(same) == text.at(same))
            ++same;
        // After the longest common start, what remains must be the end of the old text. From "one
        // two three" to "one three" the common start is "one t" and the rest "hree", which the old
        // text ends with.
        return text.endsWith(QStringView(after).mid(same));
    };
}

// An undo or redo: a text the box has held, or no change.
Boxes::Prediction Boxes::Undone(int box, const QString& now) const
{
    // A copy of the set as it is now, so texts added by a later Settle do not count for this
    // prediction.
    const QSet<QString> held = held_[static_cast<std::size_t>(box)];
    return [held, now](const QString& after) { return after == now || held.contains(after); };
}

Boxes::Prediction Boxes::ForKey(const QLineEdit* box, const QKeyEvent& key) const
{
    const State before = Read(box);
    const bool selected = before.start != before.end;
    // With nothing selected, start equals end and cut.text is the whole text, so it also serves as
    // "no change" below.
    State cut = before;
    cut.text = before.text.left(before.start) + before.text.mid(before.end);
    // The keypad and group switch flags say where a key is or which layout is on; they must not
    // make a typed digit look like a shortcut.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Standard shortcuts come before the switch, since some share a key with it: Shift+Insert can
    // be Paste, while plain Insert is expected to change nothing.
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return Undone(Index(box), before.text);
    if (key.matches(QKeySequence::Paste))
        return Exactly(Insert(before, QGuiApplication::clipboard()->text(), limit_));
    if (key.matches(QKeySequence::Cut))
        return Exactly(cut.text);
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll))
        return Exactly(before.text);
    switch (key.key()) {
    case Qt::Key_Backspace:
        // With Ctrl or Alt more than one character may go, so the key is left to the looser
        // predictions after the switch.
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        if (selected || before.start == 0)
            return Exactly(cut.text);
        // One code point back, a pair whole.
        {
            // For "a" and an emoji with the cursor at 3, from starts at 2 on the low half and
            // steps back to 1, which leaves "a".
            int from = before.start - 1;
            if (from > 0 && before.text.at(from).isLowSurrogate() && before.text.at(from - 1).isHighSurrogate())
                --from;
            return Exactly(before.text.left(from) + before.text.mid(before.start));
        }
    case Qt::Key_Delete:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        if (selected)
            return Exactly(cut.text);
        {
            // What follows the cursor up to the next character boundary goes.
            const QString head = before.text.left(before.start);
            const QString text = before.text;
            // How far the next boundary lies is not worked out: the head must stand, the rest must
            // be an end of the old text, and the text must be shorter unless the cursor was at its
            // end. For "e", U+0301 and "x" with the cursor in front, "x" is accepted.
            return [head, text](const QString& after) {
                return after.startsWith(head) && text.endsWith(QStringView(after).mid(head.size())) &&
                       (after.size() < text.size() || head.size() == text.size());
            };
        }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_F1:
    case Qt::Key_F4:
        return Exactly(before.text);
    default:
        break;
    }
    const QString text = key.text();
    if (!text.isEmpty() && !(mods & Qt::ControlModifier)) {
        // If the box is full and nothing is selected, this equals the old text, so a refused
        // character fits the prediction too.
        const QString typed = Insert(before, text, limit_);
        if (PlainlyPrintable(text) && !(mods & (Qt::AltModifier | Qt::MetaModifier)))
            return Exactly(typed);
        // A control character, or a key with Alt that the window may take as an access key.
        const QString same = before.text;
        return [typed, same](const QString& after) { return after == typed || after == same; };
    }
    // Any other key with Ctrl or Alt may delete a stretch (a word, the rest of the line) or undo.
    const Prediction removal = Removal(before);
    const Prediction undone = Undone(Index(box), before.text);
    return [removal, undone](const QString& after) { return removal(after) || undone(after); };
}

// Reads the box now, so it must be called before the command runs. "Delete" takes out just the
// selection here, unlike the Delete key, which also removes what follows the cursor. A command not
// named here may remove a stretch or undo.
Boxes::Prediction Boxes::ForCommand(const QLineEdit* box, const QString& command) const
{
    const State before = Read(box);
    if (command == "Undo" || command == "Redo")
        return Undone(Index(box), before.text);
    if (command == "Cut" || command == "Delete")
        return Exactly(before.text.left(before.start) + before.text.mid(before.end));
    if (command == "Paste")
        return Exactly(Insert(before, QGuiApplication::clipboard()->text(), limit_));
    if (command == "Copy" || command == "Select All")
        return Exactly(before.text);
    const Prediction removal = Removal(before);
    const Prediction undone = Undone(Index(box), before.text);
    return [removal, undone](const QString& after) { return removal(after) || undone(after); };
}

bool Boxes::eventFilter(QObject* watched, QEvent* event)
{
    // The filter returns false on all paths, so it watches events without holding them back.
    if (!IsInput(event->type()))
        return false;
    ++inputs_;
    // Has to come before the new event changes a box, or the last prediction would be held against
    // a text with two inputs in it. It also runs for input to other widgets, which must leave the
    // boxes as they were.
    Settle();
    const int index = Index(watched);
    if (index < 0)
        return false;
    auto* box = boxes_[static_cast<std::size_t>(index)];
    const State before = Read(box);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        Expect(box, "key " + QKeySequence(key->keyCombination()).toString().toStdString() + " \"" + harness::Printable(key->text()) + "\"" +
                        (key->isAutoRepeat() ? " (repeated)" : ""),
               ForKey(box, *key));
        break;
    }
    case QEvent::InputMethod: {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        const QString commit = input->commitString();
        // A commit replaces the selection like typed text. Without one the event just changes the
        // draft, which is not expected in the text itself.
        if (!commit.isEmpty()) {
            Expect(box, "commit \"" + harness::Printable(commit) + "\"", Exactly(Insert(before, commit, limit_)));
        } else {
            // A composition replaces the selection as it starts; a cancelled one leaves the rest.
            State cut = before;
            cut.text = before.text.left(before.start) + before.text.mid(before.end);
            const QString same = before.text, removed = cut.text;
            Expect(box, "composition \"" + harness::Printable(input->preeditString()) + "\"",
                   [same, removed](const QString& after) { return after == same || after == removed; });
        }
        break;
    }
    case QEvent::Drop: {
        const auto* drop = static_cast<QDropEvent*>(event);
        const QString text = drop->mimeData()->text();
        // The drop may go in at the cursor, replacing the selection, or at the place it fell.
        // "abcd" with the cursor at 1 and "X" dropped at 3 may become "aXbcd" or "abcXd".
        State at = before;
        at.start = at.end = box->cursorPositionAt(drop->position().toPoint());
        const QString here = Insert(before, text, limit_), there = Insert(at, text, limit_);
        Expect(box, "drop \"" + harness::Printable(text) + "\"", [here, there](const QString& after) { return after == here || after == there; });
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons get no prediction, so the next Settle expects the text to be unchanged.
        if (mouse->button() != Qt::MiddleButton)
            break;
        // Where the window system has a selection clipboard, the middle button pastes it.
        const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
        State at = before;
        at.start = at.end = box->cursorPositionAt(mouse->position().toPoint());
        const QString same = before.text, here = Insert(before, selection, limit_), there = Insert(at, selection, limit_);
        Expect(box, "middle click", [=](const QString& after) { return after == same || after == here || after == there; });
        break;
    }
    default:
        break;
    }
    return false;
}

// Settles first, so that a prediction still waiting is checked and not overwritten. The count goes
// by the first word of what: "key", "commit", "composition", "drop" or "middle" for the inputs
// above.
void Boxes::Expect(QLineEdit* box, const std::string& what, Prediction prediction)
{
    Settle();
    ++predicted_[what.substr(0, what.find(' '))];
    pendingBox_ = Index(box);
    pendingWhat_ = what;
    pending_ = std::move(prediction);
}

// Compares the boxes with what was expected and takes their present texts as the new model. A
// prediction is used once and then cleared, so a second call in a row just checks that nothing has
// changed since.
void Boxes::Settle()
{
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const QString now = boxes_[i]->text();
        // A released box is followed without a check, even if it has a prediction waiting, and its
        // texts are not added to those an undo may bring back.
        if (released_[i]) {
            model_[i] = now;
            continue;
        }
        const bool input = static_cast<int>(i) == pendingBox_;
        const bool expected = input ? pending_(now) : now == model_[i];
        // fail_ is called for the first mismatch alone; later ones are still taken into the model
        // but not reported.
        if (!expected && !failed_) {
            failed_ = true;
            fail_(names_[i] + " holds \"" + harness::Printable(now) + "\" where \"" + harness::Printable(model_[i]) + "\" stood" +
                  (input ? ", after " + pendingWhat_ + ", against the monkey's prediction" : ", with no input into it"));
        }
        // Comes after the report, which quotes the old model.
        model_[i] = now;
        held_[i].insert(now);
    }
    pendingBox_ = -1;
    pending_ = nullptr;
}

// Records a text the program itself has put into a box; the widget is not touched. The box is
// checked again from here on, and if it holds another text the next Settle finds a mismatch.
void Boxes::Set(int box, const QString& text)
{
    const auto i = static_cast<std::size_t>(box);
    model_[i] = text;
    released_[i] = false;
    // QLineEdit clears its undo history on setText, so earlier texts no longer count as results of
    // an undo.
    held_[i].clear();
    held_[i].insert(text);
}

void Boxes::SetAll(const QString& text)
{
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        Set(static_cast<int>(i), text);
}

// Both ends are included: 1 and 3 release three boxes, and a first above last releases none. They
// stay unchecked until Set is called for them.
void Boxes::Release(int first, int last)
{
    for (int i = first; i <= last; ++i)
        released_[static_cast<std::size_t>(i)] = true;
}

} // namespace monkey
