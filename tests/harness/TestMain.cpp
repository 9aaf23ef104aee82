// Runs a test program on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cstdio>

namespace {

// The offscreen platform cannot raise windows or pass size hints to a window manager, and a
// test run has no session directory; notes about that say nothing about the program.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    if (type == QtWarningMsg && text.startsWith("This plugin does not support"))
        return;
    if (text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    std::fprintf(stderr, "%s\n", text.constData());
    (void)context;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietOffscreenNotes);
    testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    char name[] = "tests";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
