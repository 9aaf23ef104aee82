#pragma once
// Where a window goes and how it first appears: its frame's flags, its fitting into the work
// area, and its first frame held until it is active.

#include "Caption.h"

#include <QMargins>
#include <QRect>
#include <Qt>

#include <functional>

class QWidget;

namespace vcl {

// The frame of a dialog: a caption bar with the system menu and its Close, nothing to minimise
// or maximise it with.
inline constexpr Qt::WindowFlags DialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// A dialog's flags, forms and message box alike: the desktop's frame, or none where the dialog
// draws its own caption bar (Caption.h).
inline constexpr Qt::WindowFlags DialogFlags(bool ownCaption) { return ownCaption ? OwnCaptionDialog : DialogFrame; }

// How long a window manager has to activate a window just shown before it is drawn anyway (and
// before input held for it goes on): a busy one may take some hundreds of milliseconds.
inline constexpr int ActivationWait = 1000;

// Where the window system draws a window shown only once the window manager has activated it (or
// after ActivationWait, if it does not), the window is held so that its first frame shows it
// active: its focused control marked, its caret. Call before the window is shown.
void DrawOnceActive(QWidget* window);

// The client rectangle fitted so that with its frame it lies inside the work area: moved in past
// the left and top edges, cut at the right and bottom ones (a fixed-size window is moved in
// there too).
QRect FitIn(const QRect& client, const QMargins& frame, const QRect& workArea, bool fixedSize);

// The frame to place a window about to be shown with, where the desktop has not framed it yet:
// the one the desktop says it will draw, else the guess (the guess too once it has framed it).
QMargins AnnouncedFrame(QWidget* window, const QMargins& guess);

// How long a compositor has to configure a dialog drawing its own caption bar, once shown.
inline constexpr int ConfigureWait = 1500;

// A dialog drawing its own caption bar (Caption.h), just shown: where the desktop has not
// configured it after ConfigureWait (a compositor that configures a dialog only once it has asked
// about its frame, which it then never shows), the platform learns that dialogs keep the
// toolkit's frame, and `reframe` shows this one anew with it.
void ReframeIfNeverConfigured(QWidget* window, std::function<void()> reframe);

// A window of a fixed size (a dialog) keeps it where the platform's frame may shrink it
// (FrameMayShrinkWindow: Qt's Wayland client, making its frame for a window once the compositor
// has said it draws none, keeps the window's outer size and shrinks its contents): the contents
// are given their size back.
void KeepFixedSize(QWidget* window);

// Makes the window's frame anew (`makeFrame` sets its flags, which hides it as Qt hides a window
// whose flags change), its transient parent kept for the platform window made for it.
void Reframe(QWidget* window, const std::function<void()>& makeFrame);

// The client rectangle of the given size whose window, with its frame, is centred in the room.
QRect CentredIn(const QRect& room, const QSize& client, const QMargins& frame);

} // namespace vcl
