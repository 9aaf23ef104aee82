#pragma once
// What a Wayland compositor tells a new window about the room it may take.

#include <QSize>

namespace vcl {

// Asks the compositor, on a connection of its own, with a window that is never drawn (so never
// mapped, never shown, in no task list): the size it gives the window maximised, the room less
// the title bar it draws itself, else the bounds it says a window should keep within. An empty
// size when there is no compositor or it says neither.
QSize AskWaylandRoom();

} // namespace vcl
