#include "Button.h"

#include "EventLoop.h"
#include "Text.h"

#include <QKeySequence>
#include <QPushButton>

#include <cctype>

namespace vcl {

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton)
{
    button_ = static_cast<QPushButton*>(Widget());
    button_->setAutoDefault(false);
    // The press is ours to report; a click by the player is dispatched like any other event.
    QObject::connect(button_, &QPushButton::clicked, [this] { RunHandler([this] { Click(); }); });
    ApplyColor();
    ApplyFont();
}

void TButton::SetDefault(bool isDefault)
{
    default_ = isDefault;
    button_->setDefault(isDefault);
}

void TButton::Click()
{
    if (TControl* form = FormControl())
        form->TakeModalResult(modalResult_);
    if (OnClick)
        OnClick(this);
}

char TButton::AccessKey() const { return AccessKeyOf(GetText()); }

std::string TButton::GetText() const { return ToStdString(button_->text()); }

void TButton::SetText(std::string text)
{
    button_->setText(ToQString(text));
    // Access keys are handled by the form, the same way in every window; the underline stays.
    button_->setShortcut(QKeySequence());
}

void TButton::ApplyColor()
{
    // Buttons keep the face colour of the system.
    SetPaletteColor(QPalette::Button, clBtnFace);
}

char AccessKeyOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

} // namespace vcl
