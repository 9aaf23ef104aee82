#pragma once
// Where the window system's input meets the gate, inside the window layer. One door is built
// into the program (vcl/CMakeLists.txt): InputGateWindowSystem.cpp stands in front of Qt's own
// handling of the window system's events, InputGateEventFilter.cpp sees the events as they reach
// the program's windows. Either decides, for each input, whether it goes on at once or waits,
// and hands on what has waited when its turn comes.

#include "InputGate.h"

#include <QPointF>

#include <functional>
#include <memory>

class QWindow;

namespace vcl {

// One input that waits, and how it is handed on in its turn.
struct InputGate::WaitingInput {
    // A press, a turn of the wheel, a touch, or input of another road: it begins something, so
    // it waits for a timer's tick; a release or a move ends what has begun and need not.
    bool begins = true;
    std::function<void()> deliver;
};

class InputGate::Door {
public:
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;
    virtual ~Door() = default;

    // The door this build has, open on `gate` until it is destroyed.
    static std::unique_ptr<Door> Open(InputGate& gate);

protected:
    explicit Door(InputGate& gate) : gate_(gate) {}

    // Whether an input goes on at once: nothing waits ahead of it and nothing holds it.
    bool MayGoOnNow(bool begins) const;
    // The input waits, behind what waits already; `deliver` hands it on in its turn.
    void Queue(bool begins, std::function<void()> deliver);

    // The window that takes the player's input now, and its platform window while it is shown.
    QWidget* InputWindow() const;
    QWindow* InputHandle() const;
    // Brings the window forward with the keyboard.
    void Activate(QWidget* window) const;

    // A window of the program that a modal window blocks (not a menu of the modal window's own).
    static bool Blocked(const QWindow& window);
    // The window under a point of the screen for input of the pointer that has waited: the one
    // that takes input, which stands above the windows it blocks, else the topmost there.
    static QWindow* WindowUnder(const QPointF& global, QWindow* inputHandle);

private:
    InputGate& gate_;
};

} // namespace vcl
