#include "Dialogs.h"

#include "Application.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWindow>

namespace vcl {

std::string ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

namespace {

// The frame a window manager draws round a window, as far as it is known yet.
QMargins FrameOf(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

// Puts the box, with its frame, in the middle of the screen.
void Centre(QWidget& box, const QMargins& frame)
{
    const int outerWidth = box.width() + frame.left() + frame.right();
    const int outerHeight = box.height() + frame.top() + frame.bottom();
    const QPoint client((Platform().ScreenWidth() - outerWidth) / 2 + frame.left(),
                        (Platform().ScreenHeight() - outerHeight) / 2 + frame.top());
    box.setGeometry(QRect(client, box.size()));
}

} // namespace

void ShowMessage(const std::string& text) { ShowMessageBox(text, ProgramFileName(), MessageIcon::None); }

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    if (!Application || Application->Terminated)
        return;
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(caption), body, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    bool closed = false;
    QObject::connect(&box, &QDialog::finished, [&closed] { closed = true; });

    QWidget* previous = Application->InputWindow();
    Application->PushModal(&box);
    Platform().MessageShown(caption, text);
    // A window manager frames the box only once it is shown: until then the frame of the
    // window behind it stands in for its own, and the box moves once its own is known.
    QMargins frame = FrameOf(previous);
    box.show();
    Centre(box, frame);
    box.activateWindow();
    Platform().WindowShown(&box);
    Application->RunLoop([&] {
        if (!closed && FrameOf(&box) != frame && !FrameOf(&box).isNull()) {
            frame = FrameOf(&box);
            Centre(box, frame);
        }
        return closed;
    });
    box.hide();
    Platform().WindowHidden(&box);
    Application->PopModal(&box);
    Application->Reactivate(previous);
}

} // namespace vcl
