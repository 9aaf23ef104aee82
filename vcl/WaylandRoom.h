#pragma once
// What a Wayland compositor tells a new window about the room it may take.

#include <QSize>

namespace vcl {

// Asks the compositor, on a connection of its own, with a window that is never drawn (so never
// mapped, never shown, in no task list): the size it gives the window maximised, the room less
// the title bar it draws itself, else the bounds it says a window should keep within. An empty
// size when there is no compositor or it says neither.
QSize AskWaylandRoom();
// What the compositor answers about windows' frames.
struct WaylandFrames {
    // It draws the frame of the program's windows itself: it has answered a window asking for it
    // with its own frame (xdg-decoration, server side). False when it does not offer one,
    // answers with the window's own, or does not answer.
    bool serverSide = false;
    // Where it does not: it shows a dialog that asks nothing about frames (a window without one
    // of the toolkit's): it has configured such a child window, which it must before the window
    // can be drawn. Some compositors configure a dialog only once it has asked about its frame.
    bool plainDialogsShown = true;
};
// The room as above, and what the compositor answers about frames.
QSize AskWaylandRoom(WaylandFrames& frames);

} // namespace vcl
