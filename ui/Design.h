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

inline void SetFont(vcl::TFont* font, const char* name, int height, vcl::TFontStyles style, vcl::TColor color)
{
    font->Name = name;
    font->Height = height;
    font->Style = style;
    font->Color = color;
}
