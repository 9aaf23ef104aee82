#pragma once
// Input in its order, across the end of a modal loop. A keystroke that closes a modal window
// may have input queued behind it (a click in the main window, on a busy machine); that input
// is the next loop's to handle, once the modal showing has returned to its caller and the
// caller has finished, as the input that came after it.

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace vcl {

class InputQueue : public QObject {
public:
    // `takesInput` tells whether an object's window takes input now.
    explicit InputQueue(std::function<bool(QObject*)> takesInput);
    ~InputQueue() override;

    // A modal loop begins; `done` tells when it has ended. Input that comes once it is done
    // waits.
    void EnterLoop(std::function<bool()> done);
    // The modal loop has returned: what waits is handled from the event loop, in its order.
    void LeaveLoop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Replay();

    std::function<bool(QObject*)> takesInput_;
    std::vector<std::function<bool()>> loops_;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    bool replayPosted_ = false;
};

} // namespace vcl
