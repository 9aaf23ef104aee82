#include "Monkey.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <array>

namespace monkey {

namespace {

struct Range {
    char32_t first, last;
};

// Where a random character comes from, with a weight each.
struct Pool {
    int weight;
    std::vector<Range> ranges;
};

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

char32_t TextMaker::AnyCodePoint()
{
    int total = 0;
    for (const Pool& pool : pools)
        total += pool.weight;
    int pick = Uniform(0, total - 1);
    for (const Pool& pool : pools) {
        if (pick >= pool.weight) {
            pick -= pool.weight;
            continue;
        }
        const Range& range = pool.ranges[static_cast<std::size_t>(Uniform(0, static_cast<int>(pool.ranges.size()) - 1))];
        return static_cast<char32_t>(Uniform(static_cast<int>(range.first), static_cast<int>(range.last)));
    }
    return U'?';
}

std::u32string TextMaker::OfLength(int codePoints)
{
    std::u32string text;
    while (static_cast<int>(text.size()) < codePoints) {
        const int kind = Uniform(0, 19);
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

void Hands::Before()
{
    if (beforeEvent)
        beforeEvent(Focus());
}

void Hands::Click(QWidget* window, QPoint at, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        QTest::mouseClick(handle, Qt::LeftButton, modifiers, at);
    }
}

void Hands::DoubleClick(QWidget* window, QPoint at)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    }
}

void Hands::Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* handle = window ? window->windowHandle() : nullptr) {
        Before();
        QTest::keyClick(handle, key, modifiers);
    }
}

void Hands::Type(const std::u32string& text)
{
    for (char32_t c : text) {
        QWidget* window = target ? target() : nullptr;
        QWindow* handle = window ? window->windowHandle() : nullptr;
        if (!handle)
            return;
        const QString character = QString::fromUcs4(&c, 1);
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        switch (c) {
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
        QTest::sendKeyEvent(QTest::Press, handle, key, character, modifiers);
        // What the press started may have closed or replaced the window.
        if (QWindow* now = window->windowHandle(); now == handle && window->isVisible())
            QTest::sendKeyEvent(QTest::Release, handle, key, character, modifiers);
    }
}

void Hands::Commit(const QString& text)
{
    QWidget* focus = Focus();
    if (!focus)
        return;
    Before();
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
        QTest::keyClick(focus->window()->windowHandle(), Qt::Key_Return);
    }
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
    QGuiApplication::clipboard()->setText(text);
    Before();
    if (shiftInsert)
        QTest::keyClick(window->windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
    else
        QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
}

} // namespace monkey
