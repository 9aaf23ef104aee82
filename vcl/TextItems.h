#pragma once
// The items of a text a reader moves by: its characters, words and sentences (a line is the
// whole text, which has one), found at, before or after a place, in the text's UTF-16 units.

#include <QAccessible>
#include <QString>

namespace vcl {

struct TTextItem {
    QString text;
    int start = -1;
    int end = -1;
};

enum class TTextSide { Before, At, After };

// As Qt's accessible text finds them (QAccessibleTextInterface's textAtOffset and the others),
// but ending at the text's ends: Qt's own search goes on for ever where no item starts or ends
// there, at a blank that starts a text, say, or one that ends it.
TTextItem TextItem(const QString& text, int offset, QAccessible::TextBoundaryType type, TTextSide side);

} // namespace vcl
