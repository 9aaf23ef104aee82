#pragma once
// The monkey's hands: input sent at once (not as scripted steps) to a window, and random texts
// of every kind a keyboard, an input method or the clipboard can bring.

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <random>
#include <string>
#include <vector>

class QWidget;
class QWindow;

namespace monkey {

// Random texts from a seeded generator.
class TextMaker {
public:
    explicit TextMaker(std::mt19937& random) : random_(random) {}

    // Any text of 1 to maxCodePoints characters: letters, digits, punctuation, accented letters,
    // combining marks, emoji (with joiners, modifiers and flags), other scripts, right-to-left
    // marks, and control characters.
    std::u32string Any(int maxCodePoints);
    // The same as UTF-16, now and then with a U+FEFF in front or an unpaired surrogate (half of
    // an emoji, as a broken input method or clipboard brings it) somewhere.
    QString AnyUtf16(int maxCodePoints);
    // A text with such a blemish added: U+FEFF in front, or a lone surrogate at a random place.
    QString Blemished(const QString& text);
    // A text of exactly the given number of characters, drawn like Any.
    std::u32string OfLength(int codePoints);
    // A sentence of `words` words of a to z, sometimes with capitals.
    std::string Sentence(int words);
    // The same sentence as the answer test sees it: capitals A to Z changed at random and
    // blanks added at either end.
    std::string SameSentence(const std::string& sentence);

private:
    char32_t AnyCodePoint();
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937& random_;
};

std::string ToUtf8(const std::u32string& text);

// Input straight into the window system. Each helper sends its events now; what they start
// (handlers, modal windows with their nested loops) runs before it returns.
class Hands {
public:
    // The window that takes input when an event is about to be sent.
    std::function<QWidget*()> target;
    // Called before each event with the widget that has the keyboard focus then.
    std::function<void(QWidget* focus)> beforeEvent;
    // Whether a window is closing (hidden, or its modal loop about to end).
    std::function<bool(QWidget* window)> closing;

    // Lets go of a key held since its press closed a window (before any other input).
    void LetGo();

    void Click(QWidget* window, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QWidget* window, QPoint at);
    void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key held down: `count` presses marked as the keyboard's auto-repeat, then one release.
    void HoldKey(QWidget* window, Qt::Key key, const QString& text, int count);
    // One key event per character (a surrogate pair is one character, a lone surrogate too),
    // to the window that takes input at that character; control characters come as the keys
    // that make them (Enter, Tab, Backspace, Escape, Delete).
    void Type(const QString& text);
    // Text dragged from another program over the widget and dropped at `at` (its coordinates).
    void Drop(QWidget* widget, QPoint at, const QString& text);
    // Input queued to a window without being delivered: it all arrives in one batch, when the
    // program next looks at its events, wherever the first of it leads.
    void QueueClick(QWidget* window, QPoint at);
    void QueueKey(QWidget* window, Qt::Key key, const QString& text = QString());
    // An action of the accessibility interface (press, toggle), as a screen reader calls it.
    bool Accessible(QWidget* widget, const QString& action);
    // An input method's commit of the text, as one event to the focused widget.
    void Commit(const QString& text);
    // An input method composing each of `drafts` in turn, then committing `final` (empty:
    // the composition is cancelled); Enter is pressed while composing when `enterWhileComposing`.
    void Compose(const std::vector<QString>& drafts, const QString& final, bool enterWhileComposing);
    // Puts the text on the clipboard and presses Ctrl+V (or Shift+Insert).
    void Paste(const QString& text, bool shiftInsert);

private:
    QWidget* Focus() const;
    void Before();
    void Release(QWidget* window, QWindow* handle, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers);

    bool held_ = false; // a key whose press closed its window, still to be let go of
    Qt::Key heldKey_ = Qt::Key_unknown;
    QString heldText_;
    Qt::KeyboardModifiers heldModifiers_;
};

} // namespace monkey
