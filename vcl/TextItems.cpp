#include "TextItems.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vcl {

namespace {

bool AtItem(const QTextBoundaryFinder& finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// From the finder's place back to where an item starts or ends, or to the text's start.
int Back(QTextBoundaryFinder& finder)
{
    while (finder.toPreviousBoundary() > 0 && !AtItem(finder)) {
    }
    return static_cast<int>(std::max<qsizetype>(finder.position(), 0));
}

// From the finder's place on to where an item starts or ends, or to the text's end.
int Forward(QTextBoundaryFinder& finder, int length)
{
    for (;;) {
        const qsizetype at = finder.toNextBoundary();
        if (at < 0 || at >= length)
            return length;
        if (AtItem(finder))
            return static_cast<int>(at);
    }
}

TTextItem Item(const QString& text, int start, int end)
{
    return {text.mid(start, end - start), start, end};
}

} // namespace

TTextItem TextItem(const QString& text, int offset, QAccessible::TextBoundaryType type, TTextSide side)
{
    const int length = static_cast<int>(text.size());
    if (text.isEmpty() || offset < 0 || offset > length)
        return {};
    if ((side == TTextSide::Before && offset == 0) || (side != TTextSide::Before && offset == length))
        return {QString(), offset, offset};
    QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
    switch (type) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        kind = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        kind = QTextBoundaryFinder::Sentence;
        break;
    default: // a line, or anything longer: the whole text
        return Item(text, 0, length);
    }
    QTextBoundaryFinder finder(kind, text);
    finder.setPosition(offset);
    switch (side) {
    case TTextSide::Before: {
        const int end = AtItem(finder) ? offset : Back(finder);
        finder.setPosition(end);
        return Item(text, Back(finder), end);
    }
    case TTextSide::At: {
        const int start = AtItem(finder) ? offset : Back(finder);
        finder.setPosition(start);
        return Item(text, start, Forward(finder, length));
    }
    case TTextSide::After: {
        const int start = Forward(finder, length);
        finder.setPosition(start);
        return Item(text, start, Forward(finder, length));
    }
    }
    return {};
}

} // namespace vcl
