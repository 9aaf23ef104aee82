/*
 * Stores a font's four attributes and runs OnChange after a setter alters one; setting an equal
 * value stops early and notifies nobody.
 */
#include "Font.h"

#include "FontMap.h"

#include <QFont>

namespace vcl {

void TFont::SetName(std::string name)
{
    if (name_ == name)
        return;
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height_ == height)
        return;
    height_ = height;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style_ == style)
        return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color_ == color)
        return;
    color_ = color;
    Changed();
}

// Copies the fields directly, so OnChange runs once, after all four are set, even if nothing
// differed; each font keeps its own OnChange.
void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    Changed();
}

// Built anew on each call; height -13 gives 13 pixels.
QFont TFont::ToQFont() const { return MapFont(name_, height_, style_); }

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace vcl
