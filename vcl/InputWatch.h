#pragma once
// Watches the player's input to one window: the first mouse button press, wheel turn, key press
// or input-method text that comes for it runs a function first, and is then handled as usual.

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QWidget;

namespace vcl {

class InputWatch : public QObject {
public:
    InputWatch(QWidget* window, std::function<void()> beforeInput);
    ~InputWatch() override;

    // Watches until the next input event, which runs the function, or until Stop.
    void Start();
    void Stop();

    // Input that reaches a window by another road than its events (a screen reader's press)
    // tells the watches first, as an input event would.
    static void InputComes(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Notice();

    QPointer<QWidget> window_;
    std::function<void()> beforeInput_;
    bool watching_ = false;
};

} // namespace vcl
