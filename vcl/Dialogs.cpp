#include "Dialogs.h"

#include "Caption.h"
#include "EventLoop.h"
#include "Modal.h"
#include "Placement.h"
#include "Platform.h"
#include "Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace vcl {

std::string ProgramFileName()
{
    return ToStdString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

namespace {

// The box takes its size as it is shown, before the desktop has it: it is centred then, with the
// frame it is given, and so appears in its place, never to move.
class MessageBoxWindow : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QMargins frame;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // Its size is known now, and with it which frame the desktop will draw.
        frame = AnnouncedFrame(this, frame);
        setGeometry(CentredIn(Platform().Room(), size(), frame));
    }
};

} // namespace

void ShowMessage(const std::string& text) { ShowMessageBox(text, ProgramFileName(), MessageIcon::None); }

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    if (!Running() || Ending())
        return;
    QString body = ToQString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MessageBoxWindow box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                         ToQString(caption), body, QMessageBox::Ok);
    // Where the desktop would frame the box with buttons it has not, it draws its own caption
    // bar, inside its window: the box's contents keep off it.
    const bool ownCaption = Platform().OwnDialogCaptions();
    const auto frameBox = [&box](bool own) {
        box.setWindowFlags(DialogFlags(own));
        box.setContentsMargins(own ? OwnCaptionFrame : QMargins());
        if (own)
            AddOwnCaption(&box);
        else
            RemoveOwnCaption(&box);
    };
    frameBox(ownCaption);
    box.setTextFormat(Qt::PlainText);
    // The text labels the box's button: a reader reads it with the button the focus is on, and a
    // braille display keeps it there.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == body)
            label->setBuddy(box.button(QMessageBox::Ok));
    ModalShowing showing(&box);
    QObject::connect(&box, &QDialog::finished, [&showing] { showing.SetEnded(true); });
    showing.place = [&box, ownCaption](const QMargins& frameGuess) {
        const QMargins own = Platform().FrameOf(&box);
        box.frame = ownCaption ? QMargins() : own.isNull() ? frameGuess : own;
    };
    showing.show = [&] {
        Platform().MessageShown(caption, text);
        DrawOnceActive(&box);
        KeepFixedSize(&box);
        box.show();
        box.activateWindow();
        ReframeIfNeverConfigured(&box, [&box, &frameBox] {
            Reframe(&box, [&frameBox] { frameBox(false); });
            box.show();
            box.activateWindow();
        });
        Platform().WindowShown(&box);
    };
    showing.hide = [&box] {
        box.hide();
        Platform().WindowHidden(&box);
    };
    showing.Run();
}

} // namespace vcl
