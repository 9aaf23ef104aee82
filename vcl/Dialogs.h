#pragma once
// The message box and the error box.

#include <string>

namespace vcl {

enum class MessageIcon { None, Stop };

// A modal box with the text (line breaks kept), one OK button and the given icon, centred on
// the screen; returns when the player has closed it.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

// The message box of a rule broken by the player: no icon, captioned with the program file's
// name without its directory.
void ShowMessage(const std::string& text);

// The program file's name without its directory.
std::string ProgramFileName();

} // namespace vcl
