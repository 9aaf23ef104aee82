#pragma once
// TFont: name, character height, style and colour of a control's text.

#include "Property.h"
#include "Types.h"

#include <functional>
#include <string>

class QFont;

namespace vcl {

class TFont : public TObject {
public:
    TFont() = default;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    std::string GetName() const { return name_; }
    void SetName(std::string name);
    // A negative height is the character height in pixels; a positive one the cell height.
    int GetHeight() const { return height_; }
    void SetHeight(int height);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);

    VCL_PROPERTY(std::string, TFont, Name);
    VCL_PROPERTY(int, TFont, Height);
    VCL_PROPERTY(TFontStyles, TFont, Style);
    VCL_PROPERTY(TColor, TFont, Color);

    void Assign(const TFont& other);
    // The installed font that stands in for this one.
    QFont ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::string name_ = "System";
    int height_ = -13;
    TFontStyles style_ = fsNone;
    TColor color_ = clWindowText;
};

} // namespace vcl
