#include "Dialogs.h"

#include "Application.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace vcl {

std::string ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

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
    box.show();
    const QRect frame = box.frameGeometry();
    box.move((Platform().ScreenWidth() - frame.width()) / 2, (Platform().ScreenHeight() - frame.height()) / 2);
    box.activateWindow();
    Platform().WindowShown(&box);
    Application->RunLoop([&closed] { return closed; });
    box.hide();
    Platform().WindowHidden(&box);
    Application->PopModal(&box);
    Application->Reactivate(previous);
}

} // namespace vcl
