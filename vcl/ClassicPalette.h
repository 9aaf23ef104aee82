#pragma once
// The colours of a classic desktop, for every window of the program.

#include <QColor>
#include <QPalette>

namespace vcl {

// The grays of a classic desktop, with navy selections.
inline QPalette ClassicPalette()
{
    const QColor silver(0xC0, 0xC0, 0xC0), gray(0x80, 0x80, 0x80), white(Qt::white), black(Qt::black);
    QPalette p(black, silver, white, gray, QColor(0xA0, 0xA0, 0xA0), black, white, white, silver);
    p.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
    p.setColor(QPalette::Shadow, black);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Disabled, QPalette::Text, gray);
    p.setColor(QPalette::Disabled, QPalette::WindowText, gray);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, gray);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, white);
    return p;
}

} // namespace vcl
