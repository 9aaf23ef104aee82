#pragma once
// Small helpers that let a form's constructor read like its design: name, place and size of a
// component in one line, its font in another.

#include "vcl.h"

#include <string>

template <class T>
T* Place(T* component, const char* name, int left, int top, int width, int height)
{
    component->Name = name;
    component->SetBounds(left, top, width, height);
    return component;
}

// The font is given all at once, so that the control takes it once (and an auto-sized label
// measures its caption once, in the font it keeps).
inline void SetFont(vcl::TFont* font, const char* name, int height, vcl::TFontStyles style, vcl::TColor color)
{
    vcl::TFont designed;
    designed.Name = name;
    designed.Height = height;
    designed.Style = style;
    designed.Color = color;
    font->Assign(designed);
}
