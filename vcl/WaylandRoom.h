#pragma once
// What a Wayland compositor tells a new window about the room it may take.

#include <QSize>

namespace vcl {

// Asks the compositor, on a connection of its own, with a window that is never drawn (so never
// mapped, never shown, in no task list): the size it gives the window maximised, the room less
// the title bar it draws itself, else the bounds it says a window should keep within. An empty
// size when there is no compositor or it says neither.
QSize AskWaylandRoom();
// The same, and whether the compositor draws the frame of the program's windows itself: it has
// answered a window asking for it with its own frame (xdg-decoration, server side). False when
// it does not offer one, answers with the window's own, or does not answer.
QSize AskWaylandRoom(bool& serverSideFrames);

} // namespace vcl
