#pragma once
// Basic types shared by every component: colours, events, modal results.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a handler method of a form to an event: Button1->OnClick = Bind(this, &TForm1::Button1Click).
template <class Form>
TNotifyEvent Bind(Form* form, void (Form::*handler)(TObject*))
{
    return [form, handler](TObject* sender) { (form->*handler)(sender); };
}

// Colours are $00BBGGRR; values with the top bit set name system colours.
enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clWindow = 0x80000005,
    clWindowText = 0x80000008,
    clBtnFace = 0x8000000F,
    clBtnText = 0x80000012,
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

enum class TBorderStyle { bsSizeable, bsDialog };
using enum TBorderStyle;

// Raised when the system cannot give a resource, such as a timer.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TFontStyles : unsigned { fsNone = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Raised for an operation that is not allowed in the current state.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace vcl
