#include "FontMap.h"

#include "Text.h"

namespace vcl {

namespace {

struct Substitute {
    const char* designed;
    const char* installed;
};

// Designed font -> nearest installed font of the same character height and weight.
constexpr Substitute substitutes[] = {
    {"System", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
};

} // namespace

QFont MapFont(const std::string& name, int height, TFontStyles style)
{
    QString family = ToQString(name);
    for (const Substitute& s : substitutes) {
        if (name == s.designed)
            family = QString::fromLatin1(s.installed);
    }
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // A negative height is the character height (the em) in pixels; a positive height is the
    // cell height, of which the character takes about four fifths.
    const int pixels = height < 0 ? -height : (height * 4 + 2) / 5;
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace vcl
