/*
 * Makes random texts and sends them, along with clicks and keys, into a window through
 * harness::input. TextMaker draws code points from weighted pools and can add a stray surrogate or
 * a U+FEFF to the UTF-16 form. The helpers of Hands that act at once first run Before, which lets
 * go of a key still held and then reports the focus to beforeEvent; the Queue helpers skip that
 * step. A key press ends in Release, which either sends the release or stores it, and that stored
 * key is the state LetGo uses up later.
 */
#include "Monkey.h"

#include "SystemInput.h"

#include <QApplication>
#include <QClipboard>
#include <QAccessible>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>

#include <array>

namespace monkey {

namespace {

// Both ends belong to the range, so a single character is written with first equal to last.
struct Range {
    char32_t first, last;
};

// Where a random character comes from, with a weight each.
struct Pool {
    // A share of the sum of all weights, which need not come to 100.
    int weight;
    std::vector<Range> ranges;
};

// The weights add up to 96, so the letters a to z come up in 30 of 96 draws. No range touches the
// surrogates 0xD800 to 0xDFFF, so what is drawn here can be encoded as UTF-8 and as UTF-16.
const std::array<Pool, 10> pools{{
    {30, {{U'a', U'z'}}},
    {8, {{U'A', U'Z'}}},
    {10, {{U' ', U' '}}},
    {8, {{U'!', U'@'}, {U'[', U'`'}, {U'{', U'~'}}}, // digits and punctuation
    {8, {{0xC0, 0xFF}, {0x100, 0x17F}}},              // accented letters
    {6, {{0x300, 0x36F}, {0x20D0, 0x20F0}}},          // combining marks
    {10, {{0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1F1E6, 0x1F1FF}, {0x1F3FB, 0x1F3FF}}},
    {6, {{0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0x3040, 0x309F}, {0x5D0, 0x5EA}, {0x627, 0x64A}}},
    {5, {{0x200B, 0x200F}, {0x202A, 0x202E}, {0xFE0F, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFFC, 0xFFFF}, {0x10FFFF, 0x10FFFF}}},
    {5, {{0x00, 0x1F}, {0x7F, 0x9F}, {0x2028, 0x2029}}}, // control characters
}};

} // namespace

// The size of the code point picks one to four bytes: the first byte carries the highest bits and
// the others six bits each. U+0301 is below 0x800 and becomes CC 81; U+1F468 becomes F0 9F 91 A8.
std::string ToUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Draws a pool by weight, then one of its ranges evenly, then a code point within that range. A
// small range therefore gives its characters a better chance than a large one of the same pool.
char32_t TextMaker::AnyCodePoint()
{
    int total = 0;
    for (const Pool& pool : pools)
        total += pool.weight;
    // With a pick of 40, the first pool takes off 30 and the second 8; the 2 left is below the
    // third pool's 10, so the result is a blank.
    int pick = Uniform(0, total - 1);
    for (const Pool& pool : pools) {
        if (pick >= pool.weight) {
            pick -= pool.weight;
            continue;
        }
        const Range& range = pool.ranges[static_cast<std::size_t>(Uniform(0, static_cast<int>(pool.ranges.size()) - 1))];
        return static_cast<char32_t>(Uniform(static_cast<int>(range.first), static_cast<int>(range.last)));
    }
    // Not reached while the weights are positive, as pick is below their sum; it gives the
    // function a value on all paths.
    return U'?';
}

std::u32string TextMaker::OfLength(int codePoints)
{
    std::u32string text;
    while (static_cast<int>(text.size()) < codePoints) {
        const int kind = Uniform(0, 19);
        // The sequence is three code points long, so it is used just where three still fit;
        // otherwise the text would overshoot and the cut at the end would split it.
        if (kind == 0 && codePoints - static_cast<int>(text.size()) >= 3) {
            text += U"\U0001F468\u200D\U0001F469"; // a joined emoji sequence
        } else if (kind == 1 && codePoints - static_cast<int>(text.size()) >= 2) {
            text += U"e\u0301"; // a letter with a combining accent
        } else {
            text += AnyCodePoint();
        }
    }
    return text.substr(0, static_cast<std::size_t>(codePoints));
}

std::u32string TextMaker::Any(int maxCodePoints) { return OfLength(Uniform(1, maxCodePoints)); }

QString TextMaker::AnyUtf16(int maxCodePoints)
{
    const QString text = QString::fromStdU32String(Any(maxCodePoints));
    // One text in six gets a blemish, which may make it one UTF-16 unit longer than the text
    // drawn.
    return Uniform(0, 5) == 0 ? Blemished(text) : text;
}

QString TextMaker::Blemished(const QString& text)
{
    if (Uniform(0, 1) == 0)
        return QChar(0xFEFF) + text;
    QString blemished = text;
    // A high or a low half, equally likely. In a text from Any it stays unpaired, as that text
    // holds no other lone half to join up with.
    const char16_t half = static_cast<char16_t>(Uniform(0, 1) ? Uniform(0xD800, 0xDBFF) : Uniform(0xDC00, 0xDFFF));
    // Never between the halves of a pair already there.
    qsizetype at = Uniform(0, static_cast<int>(text.size()));
    // In U+1F468 followed by "a", place 1 is the low half of the pair, so the insertion moves to
    // place 0. Splitting the pair would leave its own halves in the wrong company.
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate())
        --at;
    blemished.insert(at, QChar(half));
    return blemished;
}

// Words have 2 to 9 letters with one blank between them and none at the ends; a letter is a
// capital one time in ten. Zero words give an empty text.
std::string TextMaker::Sentence(int words)
{
    std::string sentence;
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            sentence += ' ';
        const int letters = Uniform(2, 9);
        for (int i = 0; i < letters; ++i) {
            char letter = static_cast<char>('a' + Uniform(0, 25));
            if (Uniform(0, 9) == 0)
                letter = static_cast<char>(letter - 'a' + 'A');
            sentence += letter;
        }
    }
    return sentence;
}

std::string TextMaker::SameSentence(const std::string& sentence)
{
    std::string same(static_cast<std::size_t>(Uniform(0, 2)), ' ');
    for (char c : sentence) {
        // The else keeps a letter just raised to a capital from being lowered again. Either way a
        // letter changes case one time in four, and other characters pass through as they are.
        if (Uniform(0, 3) == 0 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (Uniform(0, 3) == 0 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        same += c;
    }
    same += std::string(static_cast<std::size_t>(Uniform(0, 2)), ' ');
    return same;
}

// ---- Hands ----------------------------------------------------------------------------------------

QWidget* Hands::Focus() const { return QApplication::focusWidget(); }

// The held key goes first because its release may start handlers that move the focus, and
// beforeEvent is to see the focus as it is after that.
void Hands::Before()
{
    LetGo();
    if (beforeEvent)
        beforeEvent(Focus());
}

// Without a window handle nothing is sent, and a held key stays held. Deliver runs after the click
// so that its handlers are done when this returns.
void Hands::Click(QWidget* window, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        harness::input::Click(handle, at, button, modifiers);
        harness::input::Deliver();
    }
}

void Hands::DoubleClick(QWidget* window, QPoint at)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        harness::input::DoubleClick(handle, at);
        harness::input::Deliver();
    }
}

// A key is let go of in the window that had its press; but when the press closed that window,
// the release comes later, to the window that takes input by then (as the window system sends
// it to the focused window).
void Hands::Release(QWidget* window, QWindow* handle, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    // This is tested after the press was delivered, so a changed handle or a closing window shows
    // what the press has done.
    if (window->windowHandle() == handle && !(closing && closing(window))) {
        harness::input::Key(handle, QEvent::KeyRelease, key, modifiers, text);
        harness::input::Deliver();
        return;
    }
    // Kept as it was pressed, so that the later release carries the same key, text and modifiers.
    heldKey_ = key;
    heldText_ = text;
    heldModifiers_ = modifiers;
    held_ = true;
}

void Hands::LetGo()
{
    if (!held_)
        return;
    // Cleared before the release is delivered, so that input sent from within its handlers does
    // not release the key a second time. Without a visible target the release is dropped.
    held_ = false;
    QWidget* window = target ? target() : nullptr;
    if (QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr) {
        harness::input::Key(handle, QEvent::KeyRelease, heldKey_, heldModifiers_, heldText_);
        harness::input::Deliver();
    }
}

void Hands::Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        // A key for which keyToAscii gives 0 is sent with no text.
        const QString text = QTest::keyToAscii(key) ? QString(QChar::fromLatin1(QTest::keyToAscii(key))) : QString();
        harness::input::Key(handle, QEvent::KeyPress, key, modifiers, text);
        harness::input::Deliver();
        Release(window, handle, key, text, modifiers);
    }
}

void Hands::HoldKey(QWidget* window, Qt::Key key, const QString& text, int count)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    for (int i = 0; i < count; ++i) {
        Before();
        // Just the presses after the first are marked as repeats: a count of 3 gives one plain
        // press, two repeats and a single release at the end.
        harness::input::Key(handle, QEvent::KeyPress, key, Qt::NoModifier, text, i > 0);
        harness::input::Deliver();
        if (window->windowHandle() != handle || !window->isVisible() || (closing && closing(window)))
            break; // what the press started closes the window: the player lets go
    }
    Release(window, handle, key, text, Qt::NoModifier);
}

void Hands::Drop(QWidget* widget, QPoint at, const QString& text)
{
    Before();
    // The harness takes the place in window coordinates, so it is mapped from the widget's own.
    // The widget must not be null and must be inside its window.
    harness::input::Drop(widget->window()->windowHandle(), widget->mapTo(widget->window(), at), text);
}

// Leaves out Before as well as Deliver, since letting go of a held key would deliver events and
// break up the batch. beforeEvent is therefore not called for queued input.
void Hands::QueueClick(QWidget* window, QPoint at)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    harness::input::Click(handle, at);
}

void Hands::QueueKey(QWidget* window, Qt::Key key, const QString& text)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    harness::input::KeyClick(handle, key, Qt::NoModifier, text);
}

bool Hands::Accessible(QWidget* widget, const QString& action)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions)
        return false;
    // Called once it is known that there is an action interface, so a false result means that
    // nothing was sent or let go of. True means the action was asked for, not that it had an
    // effect.
    Before();
    actions->doAction(action);
    return true;
}

void Hands::Type(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Asked anew for each character, because the one before may have opened or closed a
        // window. With no window left, the rest of the text is dropped.
        QWidget* window = target ? target() : nullptr;
        QWindow* handle = window ? window->windowHandle() : nullptr;
        if (!handle)
            return;
        QString character(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character += text.at(++i);
        const char32_t c = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1)) : character.at(0).unicode();
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        switch (c) {
        // Both line breaks are Return, so "\r\n" presses it twice.
        case U'\r':
        case U'\n':
            key = Qt::Key_Return;
            break;
        case U'\t':
            key = Qt::Key_Tab;
            break;
        case U'\b':
            key = Qt::Key_Backspace;
            break;
        case 0x1B:
            key = Qt::Key_Escape;
            break;
        case 0x7F:
            key = Qt::Key_Delete;
            break;
        default:
            // Qt's letter keys have the codes of the capitals, so 'c' becomes Key_A + 2, which is
            // Key_C, without Shift. Other printable ASCII uses its own code as the key; the rest
            // stays Key_unknown and is carried by the event's text alone.
            if (c >= U'a' && c <= U'z') {
                key = static_cast<Qt::Key>(Qt::Key_A + (c - U'a'));
            } else if (c >= U'A' && c <= U'Z') {
                key = static_cast<Qt::Key>(c);
                modifiers = Qt::ShiftModifier;
            } else if (c >= 0x20 && c < 0x7F) {
                key = static_cast<Qt::Key>(c);
            }
        }
        Before();
        harness::input::Key(handle, QEvent::KeyPress, key, modifiers, character);
        harness::input::Deliver();
        Release(window, handle, key, character, modifiers);
    }
}

void Hands::Commit(const QString& text)
{
    QWidget* focus = Focus();
    if (!focus)
        return;
    Before();
    // The first argument is the composition text; it is empty, so the event brings just the commit
    // string.
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(focus, &event);
}

void Hands::Compose(const std::vector<QString>& drafts, const QString& final, bool enterWhileComposing)
{
    QWidget* focus = Focus();
    if (!focus)
        return;
    for (const QString& draft : drafts) {
        Before();
        QInputMethodEvent event(draft, {});
        QCoreApplication::sendEvent(focus, &event);
    }
    if (enterWhileComposing && focus->window()->windowHandle()) {
        Before();
        harness::input::KeyClick(focus->window()->windowHandle(), Qt::Key_Return);
        harness::input::Deliver();
    }
    // The pointers are merely compared, as Enter may have closed the window along with the widget.
    if (QApplication::focusWidget() != focus)
        return; // the input method follows the focus; what it held went with it
    Before();
    QInputMethodEvent event(QString(), {});
    event.setCommitString(final);
    QCoreApplication::sendEvent(focus, &event);
}

void Hands::Paste(const QString& text, bool shiftInsert)
{
    QWidget* window = target ? target() : nullptr;
    if (!window || !window->windowHandle())
        return;
    // Set before the key goes out, since the paste reads the clipboard while the key is handled.
    // The return above leaves the clipboard alone when there is no window to paste into.
    QGuiApplication::clipboard()->setText(text);
    Before();
    if (shiftInsert)
        harness::input::KeyClick(window->windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
    else
        harness::input::KeyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    harness::input::Deliver();
}

} // namespace monkey
