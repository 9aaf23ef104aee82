/*
 * Plays a scripted user against real forms on a simulated clock. The step methods queue actions,
 * each with a condition on which window takes input. Play runs that queue, and when the program
 * itself waits, in a modal loop for instance, WaitForEvents carries on with the same one. Both
 * handle pending Qt events first and then let Advance make a single move: go on with a wait, run a
 * step or fire a timer. Steps, timers and the clock are shared state, so a step may be running
 * while later ones are played inside it. What is shown goes into a log that tests query and Fail
 * quotes.
 */
#include "Harness.h"

#include "Caption.h"
#include "InputGate.h"
#include "SystemInput.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace harness {

namespace {

// Sits on the application as an event filter and counts what passes through, so that
// ProcessPending can tell whether anything happened. It returns false so that each event still
// reaches its receiver.
class EventCounter : public QObject {
public:
    explicit EventCounter(unsigned long long* count) : count_(count) {}

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++*count_;
        return false;
    }

private:
    unsigned long long* count_;
};

// Null for a null widget, and also for one that has no native window yet; callers must check.
QWindow* HandleOf(QWidget* window) { return window ? window->windowHandle() : nullptr; }

} // namespace

// Works byte by byte, so a UTF-8 "é" comes out as \xC3\xA9. The unsigned char matters: a signed
// one would turn bytes from 0x80 up into negative values and print them too long. The backslash is
// escaped too, so that an escape cannot be mistaken for text.
std::string Printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out;
}

std::string Printable(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += static_cast<char>(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            out += buffer;
        }
    }
    return out;
}

// Needs an existing QApplication. The counter is only handed the address of events_, which is
// declared after it and so is not yet initialised here; counting starts once the filter is
// installed in the body.
Harness::Harness() : eventCounter_(std::make_unique<EventCounter>(&events_))
{
    qApp->installEventFilter(eventCounter_.get());
    previous_ = vcl::SetPlatform(this);
}

// Puts back the platform that was set before, so nested harnesses must be destroyed in reverse
// order of their making.
Harness::~Harness()
{
    vcl::SetPlatform(previous_);
    qApp->removeEventFilter(eventCounter_.get());
}

// ---- steps --------------------------------------------------------------------------------------

Harness& Harness::In(const vcl::TForm* form)
{
    nextForm_ = form;
    return *this;
}

Harness& Harness::InMessageBox()
{
    nextMessageBox_ = true;
    return *this;
}

Harness& Harness::Now()
{
    nextNow_ = true;
    return *this;
}

// Turns the pending In, InMessageBox and Now marks into the step's condition, then clears them, so
// they hold for one step only. Now wins over InMessageBox, which wins over In.
Harness& Harness::Add(std::string description, std::function<void()> action)
{
    Step step;
    step.description = std::move(description);
    step.action = std::move(action);
    if (nextNow_) {
        step.ready = [] { return true; };
        step.waitsFor = "any window";
    } else if (nextMessageBox_) {
        step.ready = [this] { return qobject_cast<QMessageBox*>(InputWindow()) != nullptr; };
        step.waitsFor = "a message box";
    } else {
        // The form is picked when the step is added, not when it runs: without In, the main form
        // must exist by then, or the step can never become ready. The form must also outlive the
        // step, whose condition reads its widget on each check.
        const vcl::TForm* form = nextForm_ ? nextForm_ : (vcl::Application ? vcl::Application->MainForm : nullptr);
        step.ready = [this, form] { return form && InputWindow() == form->Widget(); };
        step.waitsFor = form ? form->Name() : std::string("the main form");
    }
    nextForm_ = nullptr;
    nextMessageBox_ = false;
    nextNow_ = false;
    steps_.push_back(std::move(step));
    return *this;
}

Harness& Harness::Click(const vcl::TControl* control)
{
    // An explicit In wins over the control's own form.
    if (!nextForm_)
        nextForm_ = control->ParentForm();
    return Add("click " + control->Name(), [this, control] {
        QWidget* widget = control->Widget();
        QWidget* window = widget->window();
        QWindow* handle = HandleOf(window);
        if (!handle || !widget->isVisible())
            return Fail("cannot click " + control->Name() + ": it is not shown");
        // The click goes to the native window, so the control's centre is converted to that
        // window's coordinates.
        const QPoint at = widget->mapTo(window, widget->rect().center());
        input::Click(handle, at);
        input::Deliver();
    });
}

Harness& Harness::Type(const std::string& utf8) { return TypeText(vcl::ToQString(utf8)); }
Harness& Harness::Type(const std::u16string& utf16) { return TypeText(vcl::ToQString(utf16)); }

Harness& Harness::TypeText(const QString& text)
{
    return Add("type \"" + Printable(text) + "\"", [this, text] {
        QWindow* handle = HandleOf(InputWindow());
        if (!handle)
            return Fail("no window to type into");
        // A valid surrogate pair is sent as one key press with both units as its text; an unpaired
        // surrogate goes alone, as it stands.
        for (qsizetype i = 0; i < text.size(); ++i) {
            QString character(text.at(i));
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                character += text.at(++i);
            // Qt's key codes for printable ASCII are the upper-case characters: "a" and "A" both
            // give Key_A, and "1" gives Key_1. The letter's case travels in the text alone, as no
            // Shift is set. Anything else is Key_unknown and is known by its text.
            const ushort u = character.at(0).unicode();
            Qt::Key code = Qt::Key_unknown;
            if (u >= 'a' && u <= 'z')
                code = static_cast<Qt::Key>(Qt::Key_A + (u - 'a'));
            else if (u >= 0x20 && u < 0x7F)
                code = static_cast<Qt::Key>(u >= 'A' && u <= 'Z' ? u : QChar(u).toUpper().unicode());
            input::KeyClick(handle, code, Qt::NoModifier, character);
        }
        input::Deliver();
    });
}

Harness& Harness::Commit(const std::string& utf8) { return CommitText(vcl::ToQString(utf8)); }
Harness& Harness::Commit(const std::u16string& utf16) { return CommitText(vcl::ToQString(utf16)); }

// Goes straight to the focused widget and is handled before the step returns. The preedit text is
// empty, so the whole text arrives as committed.
Harness& Harness::CommitText(const QString& text)
{
    return Add("commit \"" + Printable(text) + "\"", [this, text] {
        QWidget* focus = InputWindow() ? InputWindow()->focusWidget() : nullptr;
        if (!focus)
            return Fail("no focused control for the input method");
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QCoreApplication::sendEvent(focus, &event);
    });
}

Harness& Harness::Compose(const std::string& utf8)
{
    return Add("compose \"" + Printable(utf8) + "\"", [this, utf8] {
        QWidget* focus = InputWindow() ? InputWindow()->focusWidget() : nullptr;
        if (!focus)
            return Fail("no focused control for the input method");
        // The text is passed as preedit with no commit string, so the composition is still open
        // when the step ends.
        QInputMethodEvent event(vcl::ToQString(utf8), {});
        QCoreApplication::sendEvent(focus, &event);
    });
}

Harness& Harness::Paste(const std::string& utf8) { return PasteText(vcl::ToQString(utf8)); }
Harness& Harness::Paste(const std::u16string& utf16) { return PasteText(vcl::ToQString(utf16)); }

Harness& Harness::PasteText(const QString& text)
{
    return Add("paste \"" + Printable(text) + "\"", [this, text] {
        QWindow* handle = HandleOf(InputWindow());
        if (!handle)
            return Fail("no window to paste into");
        // Replaces the clipboard's content and leaves the text there for later steps.
        QGuiApplication::clipboard()->setText(text);
        input::KeyClick(handle, Qt::Key_V, Qt::ControlModifier);
        input::Deliver();
    });
}

Harness& Harness::Drop(const vcl::TControl* control, const std::u16string& utf16)
{
    // As with Click, the control's form is the default target unless In named another.
    if (!nextForm_)
        nextForm_ = control->ParentForm();
    const QString text = vcl::ToQString(utf16);
    return Add("drop \"" + Printable(text) + "\" on " + control->Name(), [this, control, text] {
        QWidget* widget = control->Widget();
        if (!widget->isVisible())
            return Fail("cannot drop on " + control->Name() + ": it is not shown");
        input::Deliver();
        input::Drop(widget->window()->windowHandle(), widget->mapTo(widget->window(), widget->rect().center()),
                    text);
    });
}

Harness& Harness::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const std::string name = QKeySequence(static_cast<int>(modifiers) | key).toString().toStdString();
    return Add("press " + name, [this, key, modifiers] {
        QWindow* handle = HandleOf(InputWindow());
        if (!handle)
            return Fail("no window for the key press");
        input::KeyClick(handle, key, modifiers);
        input::Deliver();
    });
}

// Hold(Key_B, ShiftModifier, 2) adds four steps: hold, repeat, repeat, release, with "B" as their
// text. Keys other than letters and digits carry no text. A mark such as In applies to the first
// step alone; the others run at once.
Harness& Harness::Hold(Qt::Key key, Qt::KeyboardModifiers modifiers, int repeats)
{
    const std::string name = QKeySequence(static_cast<int>(modifiers) | key).toString().toStdString();
    QString text;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar((modifiers & Qt::ShiftModifier) ? 'A' + (key - Qt::Key_A) : 'a' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        text = QChar('0' + (key - Qt::Key_0));
    // Looks up the input window each time it is sent, so when the press opens a dialog, the
    // repeats and the release go to that dialog. It captures by value because the steps run after
    // Hold has returned.
    auto send = [this, key, modifiers, text](QEvent::Type type, bool autoRepeat) {
        QWindow* handle = HandleOf(InputWindow());
        if (!handle)
            return Fail("no window for the held key");
        input::Key(handle, type, key, modifiers, text, autoRepeat);
        input::Deliver();
    };
    Add("hold " + name, [send] { send(QEvent::KeyPress, false); });
    for (int i = 0; i < repeats; ++i) {
        nextNow_ = true;
        // An auto-repeat is a release and a press, both flagged as repeats; only the last release
        // is a real one.
        Add("repeat " + name, [send] {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        });
    }
    nextNow_ = true;
    return Add("release " + name, [send] { send(QEvent::KeyRelease, false); });
}

Harness& Harness::CloseWindow()
{
    return Add("close the window", [this] {
        QWidget* window = InputWindow();
        if (!window)
            return Fail("no window to close");
        window->close();
    });
}

Harness& Harness::Wait(long long ms)
{
    // Starts as soon as its turn comes, whichever window is open, and counts from that moment.
    // Adding it uses up an earlier In or InMessageBox, so those belong after the wait.
    nextNow_ = true;
    return Add("wait " + std::to_string(ms) + " ms", [this, ms] { holdUntil_ = now_ + ms; });
}

Harness& Harness::Do(const std::string& description, std::function<void()> action)
{
    // A function with no window named runs as soon as its turn comes; after In or InMessageBox it
    // waits for that window.
    if (!nextForm_ && !nextMessageBox_)
        nextNow_ = true;
    return Add(description, std::move(action));
}

// ---- running ------------------------------------------------------------------------------------

bool Harness::ProcessPending()
{
    const unsigned long long before = events_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Objects given to deleteLater may outlive a plain processEvents call, so their deletion is
    // asked for explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return events_ != before;
}

bool Harness::RunNextTimer()
{
    if (timers_.empty())
        return false;
    // Timers due at the same time fire in the order they were started, as the map is sorted by id
    // and min_element takes the first.
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    // A wait that ends before the next timer stops the clock there without firing. With the clock
    // at 100 and a wait until 150, a timer due at 200 leaves the clock at 150, while one due at
    // 120 or at 150 fires first.
    if (holdUntil_ > now_ && next->second.due > holdUntil_) {
        now_ = holdUntil_;
        return true;
    }
    // The clock may already be past the due time, since a frame delay moves it on without firing
    // timers; it must not run back.
    now_ = std::max(now_, next->second.due);
    // Counted from the old due time, not from the clock, so a late timer catches up: due at 100
    // every 50 ms with the clock at 180, it fires twice at 180 and then at 200. It is done before
    // the tick, which may erase this entry.
    next->second.due += next->second.interval;
    auto tick = next->second.tick; // the tick may stop its own timer
    tick();
    return true;
}

// One move of the simulated world while the program waits: the clock runs on to the end of a
// wait; else the next step runs if its window takes input; else the next timer fires. False
// when none of that could happen: a step waits in vain (the test has failed), or the script is
// over and no timer is set.
bool Harness::Advance()
{
    // Input that waits for a timer's tick has come: the clock runs on to it.
    if (const vcl::InputGate* gate = vcl::InputGate::Instance(); gate && gate->Waiting() > 0 && RunNextTimer())
        return true;
    // During a wait timers still fire in order but no step runs; with no timers the clock jumps to
    // the end.
    if (holdUntil_ > now_) {
        if (!RunNextTimer())
            now_ = holdUntil_;
        return true;
    }
    if (!steps_.empty() && steps_.front().ready()) {
        // The step leaves the queue before it runs: its action may open a modal loop that comes
        // back here through WaitForEvents, and that loop must find the following step at the
        // front.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step.action();
        return true;
    }
    if (RunNextTimer())
        return true;
    // An empty queue is no failure here: Play takes the false as its normal end, WaitForEvents as
    // an error.
    if (!steps_.empty())
        Fail("step '" + steps_.front().description + "' waits for " + steps_.front().waitsFor + ", but " +
             InputWindowName() + " takes input and no timer is pending");
    return false;
}

// Something that happened goes first. A platform that never goes quiet still gets the script
// going after a while.
bool Harness::Busy()
{
    // True means events were handled and the caller should look again. After 999 busy rounds in a
    // row the next one answers false, so the script moves on; a quiet round also restarts the
    // count.
    if (ProcessPending() && ++busy_ < 1000)
        return true;
    busy_ = 0;
    return false;
}

void Harness::WaitForEvents()
{
    if (Busy())
        return;
    // A failed script plays no more steps; each further wait asks the application to end again, so
    // that loops still open can unwind.
    if (failed_) {
        if (vcl::Application)
            vcl::Application->Terminate();
        return;
    }
    // The program waits, but no step or timer is left to wake it, so it would wait forever. If
    // Advance has already failed, its message stands alone.
    if (!Advance() && !failed_)
        Fail("the script has ended while " + InputWindowName() + " waits for input");
}

void Harness::Play()
{
    // Once the script is done, the timers that are still set run out (a timer that never stops
    // is cut off).
    int afterScript = 0;
    while (!failed_) {
        if (Busy())
            continue;
        // Counts only the rounds after the last step has been taken, so a long script does not use
        // up the limit.
        if (steps_.empty() && ++afterScript > 10000)
            break;
        if (!Advance())
            break;
    }
    ProcessPending();
}

// Records a failure without throwing, so the caller must return by itself. The message quotes at
// most the last eight log entries: with 20 in the log, those from index 12 on.
void Harness::Fail(const std::string& message)
{
    std::string tail;
    const std::size_t from = log_.size() > 8 ? log_.size() - 8 : 0;
    for (std::size_t i = from; i < log_.size(); ++i)
        tail += "\n  " + std::to_string(log_[i].timeMs) + " ms " + log_[i].event + " " + log_[i].window + " \"" +
                Printable(log_[i].caption) + "\" " + Printable(log_[i].text);
    ADD_FAILURE() << message << " (simulated time " << now_ << " ms); last seen:" << tail;
    failed_ = true;
    if (vcl::Application)
        vcl::Application->Terminate();
}

// ---- the simulated world ------------------------------------------------------------------------

void Harness::SetScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
    // Comes after the new size is stored, because the forms are fitted again to what the platform
    // reports.
    vcl::TForm::WorkAreaChanged();
}

void Harness::SetRoom(int width, int height)
{
    // A zero width or height makes the rectangle empty, and Room and WorkArea then fall back to
    // the base class.
    room_ = QRect(0, 0, width, height);
    vcl::TForm::WorkAreaChanged();
}

QWidget* Harness::InputWindow() const { return vcl::Application ? vcl::Application->InputWindow() : nullptr; }

// These names go into the log and are what LogOf and Showings are asked for. All message boxes
// share one name; another kind of window gives its object name, which may be empty.
std::string Harness::NameOf(const QWidget* window)
{
    if (!window)
        return "no window";
    if (const vcl::TForm* form = vcl::TForm::FromWindow(window))
        return form->Name();
    if (qobject_cast<const QMessageBox*>(window))
        return "message box";
    return window->objectName().toStdString();
}

std::string Harness::InputWindowName() const
{
    QWidget* window = InputWindow();
    return window ? "window " + NameOf(window) + " \"" + window->windowTitle().toStdString() + "\"" : "no window";
}

std::vector<LogEntry> Harness::LogOf(const std::string& window) const
{
    std::vector<LogEntry> entries;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(entries),
                 [&window](const LogEntry& e) { return e.window == window; });
    return entries;
}

std::vector<LogEntry> Harness::Messages() const
{
    std::vector<LogEntry> messages;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(messages),
                 [](const LogEntry& e) { return e.event == "message"; });
    return messages;
}

std::vector<std::string> Harness::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const LogEntry& e : Messages())
        texts.push_back(e.text);
    return texts;
}

// Pairs shows and hides in log order: a show at 100, a hide at 250 and a show at 400 give (100,
// 250) and (400, -1). A hide before any show is dropped. Windows of the same name are not told
// apart.
std::vector<std::pair<long long, long long>> Harness::Showings(const std::string& window) const
{
    std::vector<std::pair<long long, long long>> showings;
    for (const LogEntry& e : LogOf(window)) {
        if (e.event == "show")
            showings.emplace_back(e.timeMs, -1);
        else if (e.event == "hide" && !showings.empty())
            showings.back().second = e.timeMs;
    }
    return showings;
}

// False for a null window as well as for a file that could not be written.
bool Harness::SavePicture(QWidget* window, const std::string& path)
{
    return window && window->grab().save(QString::fromStdString(path), "PNG");
}

int Harness::StartTimer(int intervalMs, std::function<void()> onTick)
{
    if (refuseTimers_)
        return 0;
    // Ids start at 1, which keeps 0 free as the sign of a refused timer. After draws from the same
    // numbers, and none is used twice.
    const int id = ++nextTimerId_;
    timers_[id] = Timer{now_ + intervalMs, intervalMs, std::move(onTick)};
    return id;
}

// A handle that is unknown or already stopped is ignored.
void Harness::StopTimer(int handle) { timers_.erase(handle); }

// The waits for the desktop's answers run on the simulated clock too.
void Harness::After(int ms, QObject* context, std::function<void()> action)
{
    // Guards against the context being destroyed before the time comes: the action is then
    // dropped, as it is for a null context. RefuseTimers does not affect these waits.
    const QPointer<QObject> guard = context;
    const int id = ++nextTimerId_;
    timers_[id] = Timer{now_ + ms, ms, [this, id, guard, action = std::move(action)] {
        // Copied out first, because erasing the timer destroys the stored function together with
        // its captures. Erasing before the action runs also keeps a nested loop inside the action
        // from firing it again.
        const QPointer<QObject> alive = guard;
        const std::function<void()> run = action;
        timers_.erase(id); // once
        if (alive)
            run();
    }};
}

bool Harness::WindowConfigured(const QWidget* window) const
{
    // With the switch on, a window that has its own caption close button is reported as never
    // configured; other windows get the base class's answer.
    if (ownCaptionsUnconfigured_ && vcl::OwnCaptionClose(window))
        return false;
    return PlatformServices::WindowConfigured(window);
}

// Logged under the simulated time. A form's caption comes from the form itself, other windows give
// their title.
void Harness::WindowShown(QWidget* window)
{
    const vcl::TForm* form = vcl::TForm::FromWindow(window);
    log_.push_back({now_, "show", NameOf(window), form ? form->Caption() : window->windowTitle().toStdString(), ""});
}

void Harness::WindowHidden(QWidget* window)
{
    const vcl::TForm* form = vcl::TForm::FromWindow(window);
    log_.push_back({now_, "hide", NameOf(window), form ? form->Caption() : window->windowTitle().toStdString(), ""});
}

void Harness::MessageShown(const std::string& caption, const std::string& text)
{
    log_.push_back({now_, "message", "message box", caption, text});
}

} // namespace harness
