// What the monkey does in the window that takes input: moving the game on, or anything a player
// can do there, by every way in its hands reach.

#include "MonkeyPlayer.h"
#include "InputGate.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace monkey {

void Player::Act(Kind kind)
{
    const int roll = Uniform(0, 99);
    switch (kind) {
    case Kind::Main:
        if (roll < 60)
            return Progress();
        if (roll < 62)
            return ClickHelp();
        return Chaos(kind);
    case Kind::Flash:
        if (roll < 55)
            return Wait(Uniform(100, 1300));
        if (roll < 60)
            return SystemClose();
        if (roll < 70)
            return Blocked();
        return Chaos(kind);
    case Kind::MessageBox:
        if (roll < 6 && AfterFailedGo())
            return CloseAndClickRow();
        [[fallthrough]];
    case Kind::Help:
    case Kind::Score:
        if (roll < 30)
            return CloseDialog(kind);
        if (roll < 40)
            return Blocked();
        return Chaos(kind);
    default:
        Expect(false, "an unknown window takes input: " + h_.InputWindowName());
    }
}

// An action that moves the game on.
void Player::Progress()
{
    if (!GameState.playing) {
        if (Form1->RadioButton2->Checked) {
            if (Form1->Timer1->Enabled)
                return Wait(Uniform(1, 5)); // the spring-back after a failed check
            return ClickControl(Form1->RadioButton1); // its timer was refused: the player resets
        }
        const int row = RowToFill();
        const auto sentences = Sentences();
        const bool allWritten = std::none_of(sentences.begin(), sentences.end(), [](const std::string& s) { return s.empty(); });
        if (row == 0 || (allWritten && Uniform(0, 3) == 0) || Uniform(0, 19) == 0)
            return ClickControl(Form1->RadioButton2);
        vcl::TEdit* edit = RowEdit(row);
        if (!edit->Visible)
            return ClickControl(RowButton(row));
        if (!edit->Focused())
            return ClickControl(edit);
        // Now and then a sentence that "Go" must refuse: a word short, or another row's again.
        const int near = Uniform(0, 19);
        if (near < 2)
            return ReplaceText(QString::fromStdString(text_.Sentence(4)));
        if (near < 4 && row > 1 && !sentences[0].empty())
            return ReplaceText(QString::fromStdString(text_.SameSentence(sentences[static_cast<std::size_t>(Uniform(0, row - 2))])));
        // Pasted sentences bring a U+FEFF in front now and then, or half an emoji.
        const QString sentence = QString::fromStdString(text_.Sentence(Uniform(5, 8)));
        return ReplaceText(near < 7 ? text_.Blemished(sentence) : sentence);
    }
    const int number = GameState.currentNumber;
    if (number < 1 || number > 4)
        return Chaos(Kind::Main);
    if (!Form1->Edit5->Focused())
        return ClickControl(Form1->Edit5);
    if (BoxText(5).isEmpty()) {
        const QString expected = BoxText(number);
        const int choice = Uniform(0, 9);
        if (choice < 5)
            return ReplaceText(expected);
        if (choice < 8)
            return ReplaceText(QString::fromStdString(text_.SameSentence(expected.toStdString())));
        if (choice < 9)
            return ReplaceText(expected + "x");
        return ReplaceText(BoxText(number % 4 + 1));
    }
    if (Uniform(0, 2) == 0)
        return ClickControl(Form1->Button5);
    return Key(Qt::Key_Return);
}

// The first row whose sentence would fail the checks of "Go"; 0 when all four would pass.
int Player::RowToFill() const
{
    std::array<std::string, 4> sentences = Sentences();
    for (int row = 1; row <= 4; ++row) {
        if (rules::WordCount(sentences[static_cast<std::size_t>(row - 1)]) < 5)
            return row;
        for (int before = 1; before < row; ++before) {
            if (rules::Same(sentences[static_cast<std::size_t>(row - 1)], sentences[static_cast<std::size_t>(before - 1)]))
                return row;
        }
    }
    return 0;
}

// Selects the focused box's text and puts this one in its place, by one of the ways a
// player has.
void Player::ReplaceText(const QString& text)
{
    QWidget* window = h_.InputWindow();
    QWidget* focus = QApplication::focusWidget();
    const int way = Uniform(0, 7);
    Log("replace the text with \"" + harness::Printable(text) + "\" (way " + std::to_string(way) + ")");
    hands_.Key(window, Qt::Key_A, Qt::ControlModifier);
    switch (way) {
    case 0:
        return hands_.Commit(text);
    case 1:
        return hands_.Paste(text, false);
    case 2: // dragged in from another program, once the box is emptied
        hands_.Key(window, Qt::Key_Delete);
        if (focus && focus->isVisible())
            return hands_.Drop(focus, focus->rect().center(), text);
        return;
    case 3: // the context menu's Paste
        QGuiApplication::clipboard()->setText(text);
        if (focus)
            return ContextMenu(focus, "Paste");
        return;
    default:
        return hands_.Type(text);
    }
}

// Anything a player can do in the window that takes input.
void Player::Chaos(Kind kind)
{
    QWidget* window = h_.InputWindow();
    const int roll = Uniform(0, 99);
    if (roll < 24)
        return ClickAnything(window);
    if (roll < 27)
        return ClickAnything(window, Uniform(0, 2) ? Qt::RightButton : Qt::MiddleButton);
    if (roll < 30) {
        const QPoint at(Uniform(0, std::max(0, window->width() - 1)), Uniform(0, std::max(0, window->height() - 1)));
        Log("double-click at " + Point(at));
        return hands_.DoubleClick(window, at);
    }
    if (roll < 40) {
        const QString text = text_.AnyUtf16(Uniform(0, 9) == 0 ? 100 : 12);
        Log("type \"" + harness::Printable(text) + "\"");
        return hands_.Type(text);
    }
    if (roll < 45) {
        const QString text = text_.AnyUtf16(Uniform(0, 4) == 0 ? 120 : 20);
        Log("commit \"" + harness::Printable(text) + "\"");
        return hands_.Commit(text);
    }
    if (roll < 48) {
        std::vector<QString> drafts;
        for (int i = Uniform(1, 3); i > 0; --i)
            drafts.push_back(text_.AnyUtf16(6));
        const QString final = Uniform(0, 3) == 0 ? QString() : text_.AnyUtf16(8);
        const bool enter = Uniform(0, 3) == 0;
        Log("compose, then " + (final.isEmpty() ? std::string("cancel") : "commit \"" + harness::Printable(final) + "\"") +
            (enter ? ", Enter while composing" : ""));
        return hands_.Compose(drafts, final, enter);
    }
    if (roll < 53) {
        const QString text = Uniform(0, 1) ? QString::fromStdU32String(text_.OfLength(Uniform(81, 200))) : text_.AnyUtf16(40);
        Log("paste \"" + harness::Printable(text) + "\"");
        return hands_.Paste(text, Uniform(0, 3) == 0);
    }
    if (roll < 56) {
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window)
            return ContextMenu(focus, QString());
        return ClickAnything(window, Qt::RightButton);
    }
    if (roll < 59)
        return DropAnywhere(window);
    if (roll < 62)
        return HoldKey();
    if (roll < 65)
        return Batch();
    if (roll < 68)
        return AccessibleAction(window);
    if (roll < 90)
        return RandomKey(kind);
    if (roll < 95)
        return Wait(Uniform(0, 3) == 0 ? Uniform(1000, 3000) : Uniform(1, 300));
    if (roll < 96 && refusing_ == 0) {
        refusing_ = Uniform(2, 40);
        Log("the system refuses timers for " + std::to_string(refusing_) + " steps");
        h_.RefuseTimers(true);
        return;
    }
    if (kind == Kind::Main) {
        if (Uniform(0, 24) == 0)
            return CloseMain();
        return ClickHelp();
    }
    return SystemClose();
}

// The visible controls of a window, labels and pictures included.
std::vector<QWidget*> Player::Targets(QWidget* window) const
{
    std::vector<QWidget*> targets;
    if (const vcl::TForm* form = vcl::TForm::FromWindow(window)) {
        for (int i = 0; i < form->ComponentCount; ++i) {
            const auto* control = dynamic_cast<const vcl::TControl*>(form->Components[i]);
            if (control && control->Visible && control->Widget()->isVisible())
                targets.push_back(control->Widget());
        }
    } else {
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisible())
                targets.push_back(child);
        }
    }
    return targets;
}

QPoint Player::Inside(const QWidget* widget)
{
    return QPoint(Uniform(0, std::max(0, widget->width() - 1)), Uniform(0, std::max(0, widget->height() - 1)));
}

// The edit boxes' (and the memo's) context menu, opened with the right button: one of its
// commands, or none.
void Player::ContextMenu(QWidget* widget, const QString& wanted)
{
    QWidget* window = widget->window();
    Log("right-click " + NameOf(widget) + " for its menu");
    RightClick(window, widget->mapTo(window, Inside(widget)), wanted);
}

void Player::ChooseFromMenu(const QString& wanted)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return;
    std::vector<QAction*> commands;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && (wanted.isEmpty() || CommandOf(action) == wanted))
            commands.push_back(action);
    }
    if (commands.empty() || Uniform(0, 9) == 0) {
        Log("menu closed with Escape");
        QTest::keyClick(menu, Qt::Key_Escape);
        if (menu->isVisible())
            menu->close();
        return;
    }
    QAction* action = commands[static_cast<std::size_t>(Uniform(0, static_cast<int>(commands.size()) - 1))];
    const QString command = CommandOf(action);
    Log("menu: " + command.toStdString() + (action->isEnabled() ? "" : " (disabled)"));
    menu->close();
    if (!action->isEnabled())
        return;
    // The menu belongs to the control under the pointer, which may lie over the one aimed at.
    if (auto* box = qobject_cast<QLineEdit*>(menu->parentWidget()); box && boxes_->Index(box) >= 0)
        boxes_->Expect(box, "menu " + command.toStdString(), boxes_->ForCommand(box, command));
    action->trigger();
}

// A menu command as the menu shows it, without its access key and shortcut: "Select All".
QString Player::CommandOf(const QAction* action)
{
    return action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
}

// Text dragged from another program onto any control of the window.
void Player::DropAnywhere(QWidget* window)
{
    const std::vector<QWidget*> targets = Targets(window);
    if (targets.empty())
        return;
    QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
    const QString text = Uniform(0, 3) == 0 ? QString::fromStdString(text_.Sentence(Uniform(1, 6))) : text_.AnyUtf16(30);
    const QPoint at = Inside(widget);
    Log("drop \"" + harness::Printable(text) + "\" on " + NameOf(widget) + " at " + Point(at));
    hands_.Drop(widget, at, text);
}

// A key held down long enough to repeat.
void Player::HoldKey()
{
    struct Held {
        Qt::Key key;
        QString text;
    };
    const char letter = static_cast<char>('a' + Uniform(0, 25));
    const Held keys[] = {{static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), QString(QChar(letter))},
                         {Qt::Key_Space, QStringLiteral(" ")},
                         {Qt::Key_Backspace, QString(QChar(8))},
                         {Qt::Key_Delete, QString(QChar(0x7F))},
                         {Qt::Key_Left, QString()},
                         {Qt::Key_Return, QStringLiteral("\r")}};
    const Held& held = keys[Uniform(0, 5)];
    const int count = Uniform(2, 30);
    Log("hold " + QKeySequence(held.key).toString().toStdString() + " for " + std::to_string(count) + " presses");
    hands_.HoldKey(h_.InputWindow(), held.key, held.text, count);
}

// Input that piles up while the program is busy and arrives all at once: the first of it
// may open or close a modal window before the rest is delivered.
void Player::Batch()
{
    std::string what = "queued:";
    for (int n = Uniform(2, 4); n > 0; --n) {
        // Mostly for the main window, whether or not it takes input.
        QWidget* window = Uniform(0, 2) ? Form1->Widget() : h_.InputWindow();
        if (Uniform(0, 2) == 0) {
            static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_A};
            const Qt::Key key = keys[Uniform(0, 4)];
            const QString text = key == Qt::Key_Return ? "\r" : key == Qt::Key_Space ? " " : key == Qt::Key_A ? "a" : "";
            what += " key " + QKeySequence(key).toString().toStdString() + " to " + NameOf(window);
            hands_.QueueKey(window, key, text);
            continue;
        }
        const std::vector<QWidget*> targets = Targets(window);
        if (targets.empty())
            continue;
        QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
        what += " click " + NameOf(widget);
        hands_.QueueClick(window, widget->mapTo(window, widget->rect().center()));
    }
    Log(what);
    queued_ = true;
}

// The message box of a failed "Go", with every row closed and the system's timers at hand.
bool Player::AfterFailedGo() const
{
    // Not while another step waits for the box to close: what it still has to send would
    // come between.
    if (acting_.size() != 1 || refusing_ > 0 || GameState.playing || !Form1->RadioButton2->Checked ||
        vcl::Application->ModalWindows().size() != 1)
        return false;
    const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
    return std::none_of(std::begin(edits), std::end(edits), [](const vcl::TEdit* e) { return e->Visible(); });
}

// Return for the message box, a click on a row's "Click Me" and a letter behind it, queued as
// on a busy machine (the letter for the box, which has the keyboard): once the box has gone
// and the selection has sprung back, the click opens its row, once, and the letter goes into
// the row's box, once. A lost, doubled or reordered piece leaves another row or another text.
void Player::CloseAndClickRow()
{
    const int row = Uniform(1, 4);
    const vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
    QWidget* main = Form1->Widget();
    QWidget* button = buttons[row - 1]->Widget();
    Log("queued: key Return to the message box, click Button" + std::to_string(row) + ", key Q");
    hands_.QueueKey(h_.InputWindow(), Qt::Key_Return, "\r");
    QWidget* box = h_.InputWindow();
    hands_.QueueClick(main, button->mapTo(main, button->rect().center()));
    hands_.QueueKey(box, Qt::Key_Q, "q");
    queued_ = true;
    expectRow_ = row;
    const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
    rowTextBefore_ = edits[row - 1]->Text();
}

// What a screen reader does to a button or a radio button: its press or toggle action.
void Player::AccessibleAction(QWidget* window)
{
    std::vector<QWidget*> buttons;
    for (QWidget* widget : Targets(window)) {
        if (qobject_cast<QAbstractButton*>(widget))
            buttons.push_back(widget);
    }
    if (buttons.empty())
        return;
    QWidget* button = buttons[static_cast<std::size_t>(Uniform(0, static_cast<int>(buttons.size()) - 1))];
    const QString action = Uniform(0, 1) ? QAccessibleActionInterface::pressAction() : QAccessibleActionInterface::toggleAction();
    Log("accessibility: " + action.toStdString() + " " + NameOf(button));
    hands_.Accessible(button, action);
}

void Player::RandomKey(Kind kind)
{
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static const Press presses[] = {
        {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier},    {Qt::Key_K, Qt::AltModifier},        {Qt::Key_K, Qt::NoModifier},
        {Qt::Key_X, Qt::AltModifier},        {Qt::Key_X, Qt::NoModifier},         {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Return, Qt::ShiftModifier}, {Qt::Key_Space, Qt::ShiftModifier},  {Qt::Key_F1, Qt::NoModifier},
    };
    Press press = presses[Uniform(0, static_cast<int>(std::size(presses)) - 1)];
    const int other = Uniform(0, 9);
    if (other < 2) // another letter or digit, with Alt or alone
        press = {static_cast<Qt::Key>(Uniform(0, 1) ? Qt::Key_A + Uniform(0, 25) : Qt::Key_0 + Uniform(0, 9)),
                 other == 0 ? Qt::AltModifier : Qt::NoModifier};
    if (other == 2 && kind != Kind::Main) // the system menu's Close by its key
        press = {Qt::Key_F4, Qt::AltModifier};
    Key(press.key, press.modifiers);
}

// Clicks one of the visible controls of the window, labels and pictures included, at a
// random point inside it.
void Player::ClickAnything(QWidget* window, Qt::MouseButton button)
{
    const std::string which = button == Qt::LeftButton ? "" : button == Qt::RightButton ? "right-" : "middle-";
    const std::vector<QWidget*> targets = Targets(window);
    if (targets.empty()) {
        const QPoint at(Uniform(0, std::max(0, window->width() - 1)), Uniform(0, std::max(0, window->height() - 1)));
        Log(which + "click at " + Point(at));
        return hands_.Click(window, at, Qt::NoModifier, button);
    }
    QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
    const QPoint at = widget->mapTo(window, Inside(widget));
    Log(which + "click " + NameOf(widget) + " at " + Point(at));
    if (button == Qt::RightButton)
        return RightClick(window, at, QString());
    hands_.Click(window, at, Qt::NoModifier, button);
}

// A menu that opens on the right button either pops up and returns, or runs its own loop
// until closed: the choice is made as soon as the menu is open, in either case.
void Player::RightClick(QWidget* window, QPoint at, const QString& wanted)
{
    QTimer::singleShot(0, boxes_.get(), [this, wanted] { ChooseFromMenu(wanted); });
    hands_.Click(window, at, Qt::NoModifier, Qt::RightButton);
    ChooseFromMenu(wanted);
}

void Player::ClickControl(const vcl::TControl* control)
{
    QWidget* widget = control->Widget();
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(Uniform(0, std::max(0, widget->width() - 1)),
                                                  Uniform(0, std::max(0, widget->height() - 1))));
    Log("click " + control->Name() + " at " + Point(at));
    hands_.Click(window, at);
}

// A click on the main window while a modal window takes input must change nothing; a key
// meant for the main window goes to the modal window, which has the keyboard's focus.
void Player::Blocked()
{
    QWidget* main = Form1->Widget();
    const int roll = Uniform(0, 3);
    if (roll >= 2) {
        static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_A};
        const Qt::Key key = keys[Uniform(0, 3)];
        Log("key " + QKeySequence(key).toString().toStdString() + " meant for the main window");
        hands_.Key(main, key); // the step acts in the window that takes input
        return;
    }
    const std::string before = Fingerprint();
    acting_.push_back(Kind::None); // nothing may appear from here
    if (roll == 0) {
        Log("(blocked) click Help");
        hands_.Click(main, Form1->Button6->Widget()->mapTo(main, QPoint(5, 5)));
    } else {
        ClickAnythingBlocked(main);
    }
    acting_.pop_back();
    Expect(Fingerprint() == before, "input for the main window had an effect while a modal window was open");
}

void Player::ClickAnythingBlocked(QWidget* main)
{
    const vcl::TControl* controls[] = {Form1->Button1, Form1->RadioButton1, Form1->RadioButton2,
                                       Form1->Button5, Form1->Edit5,        Form1->Button4};
    const vcl::TControl* control = controls[Uniform(0, 5)];
    Log("(blocked) click " + control->Name());
    hands_.Click(main, control->Widget()->mapTo(main, control->Widget()->rect().center()));
}

void Player::CloseDialog(Kind kind)
{
    const int way = Uniform(0, 4);
    switch (kind) {
    case Kind::Flash:
        return way == 0 ? SystemClose() : Wait(1250);
    case Kind::Help:
        if (way == 0)
            return ClickControl(Form3->Button1);
        if (way == 1)
            return Key(Qt::Key_X, Qt::AltModifier);
        if (way == 2)
            return SystemClose();
        if (!Form3->Button1->Focused())
            return ClickControl(Form3->Button1);
        return Key(Uniform(0, 1) ? Qt::Key_X : Qt::Key_Return);
    case Kind::Score:
        if (way == 0)
            return ClickControl(Form4->Button1);
        if (way == 1)
            return Key(Qt::Key_K, Uniform(0, 1) ? Qt::AltModifier : Qt::NoModifier);
        if (way == 2)
            return SystemClose();
        return Key(Uniform(0, 1) ? Qt::Key_Space : Qt::Key_Return);
    case Kind::MessageBox: {
        static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape};
        if (way == 0)
            return SystemClose();
        if (way == 1)
            return ClickAnything(h_.InputWindow());
        return Key(keys[Uniform(0, 2)]);
    }
    default:
        return Wait(1);
    }
}

void Player::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    Log("press " + QKeySequence(static_cast<int>(modifiers) | key).toString().toStdString());
    closingFlash_ = key == Qt::Key_F4 && modifiers == Qt::AltModifier && KindOf(h_.InputWindow()) == Kind::Flash;
    hands_.Key(h_.InputWindow(), key, modifiers);
    // Alt+F4 that waits its turn (its window's loop was done already) goes to the window that
    // takes input by then, which may be the main window.
    if (key == Qt::Key_F4 && modifiers == Qt::AltModifier && vcl::InputGate::Instance()->Waiting() > 0 &&
        !closingMain_) {
        closingMain_ = true;
        mayCloseMain_ = true;
    }
}

// The title bar's Close of the window that takes input (never the main window).
void Player::SystemClose()
{
    Log("system menu: Close");
    closingFlash_ = KindOf(h_.InputWindow()) == Kind::Flash; // until the flash has gone
    h_.InputWindow()->close();
}

void Player::CloseMain()
{
    Log("close the main window");
    closingMain_ = true;
    if (Uniform(0, 1))
        Form1->Widget()->close();
    else
        hands_.Key(Form1->Widget(), Qt::Key_F4, Qt::AltModifier);
    // A key waits its turn behind input that has not arrived yet (a spring-back is due).
    Expect(vcl::Application->Terminated || vcl::InputGate::Instance()->Waiting() > 0,
           "closing the main window did not end the program");
}

void Player::Wait(int ms)
{
    Log("wait " + std::to_string(ms) + " ms");
    waitMs_ = ms;
}

} // namespace monkey
