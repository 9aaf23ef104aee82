#pragma once
// What a screen reader finds of the controls: a role, state and name for each, the text of an
// edit box only while it is shown, and actions that go the way the player's own input goes.

#include <optional>

class QDBusMessage;

namespace vcl {

class TControl;
class TForm;

// Puts the controls' descriptions before the platform's own; once per process.
void InstallAccessibility();

// How a reader presents a form as it appears.
enum class TAnnouncement {
    // By its role and caption, a dialog as a dialog: what it says in one or two words is read
    // only when the player moves to it.
    Window,
    // Read whole, caption and texts, as a message box is: a dialog that tells one thing and waits
    // for the player to answer it.
    Alert,
    // Read whole as it appears, while the reader stays where the player was: a notice that goes
    // by itself and asks nothing; the window the player was in is not announced again after it.
    Notice,
};
void SetAnnouncement(TForm& form, TAnnouncement announcement);

// The control a reader reads with `control` as its label, while the label is shown: what it
// says is the first thing said of `control`, and stays on a braille display with it.
void SetAccessibleLabel(TControl& control, TControl& label);

// A reader's call over the accessibility bus that changes an edit box's text (EditableText's
// InsertText, DeleteText, SetTextContents, CutText, PasteText), copies it (CopyText) or moves its
// caret or selection (Text's SetCaretOffset, SetSelection, AddSelection, RemoveSelection), made
// as the box's own interface makes it, in characters: the answer the reader is given, whether
// the call took effect; none when the call is not such a call to one of our boxes (the bus then
// answers a write with false: nothing else of the program takes a reader's writes).
std::optional<bool> AnswerTextWrite(const QDBusMessage& call);

} // namespace vcl
