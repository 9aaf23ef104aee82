#pragma once
// A dialog's own caption bar, for where the toolkit would draw the dialog's frame itself with
// minimise and maximise on it: the dialog is shown without a frame and draws this bar at its top
// and a thin border round its client area, as large as the toolkit's frame, so that the dialog
// takes the same place on the screen. The bar shows the window's title and its Close (which
// closes the window as Alt+F4 does: the window decides); dragging the bar moves the window.
// Close is no tab stop: the dialog's keyboard order stays its own.

#include <QMargins>
#include <Qt>

class QAbstractButton;
class QWidget;

namespace vcl {

// The bar and the border round the client area, as the toolkit draws its frame.
inline constexpr QMargins OwnCaptionFrame{3, 30, 3, 3};

// The flags of a dialog with a caption bar of its own: no frame at all (a title or a system
// menu asked for would bring the frame back).
inline constexpr Qt::WindowFlags OwnCaptionDialog = Qt::Dialog | Qt::FramelessWindowHint;

// Gives the window (shown without a frame) its own caption bar; the window's layout or controls
// keep off OwnCaptionFrame. The bar belongs to the window and goes with it.
void AddOwnCaption(QWidget* window);
// Takes the window's caption bar away again, if it has one.
void RemoveOwnCaption(QWidget* window);
// The Close of the window's own caption bar, or nullptr.
QAbstractButton* OwnCaptionClose(const QWidget* window);

} // namespace vcl
