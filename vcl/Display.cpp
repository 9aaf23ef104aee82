#include "Display.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <QMessageLogContext>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

namespace vcl {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
};

// The platform's threads (its X event reader, its D-Bus connection) may write messages too.
std::mutex lock;
QtMessageHandler previous = nullptr;
bool holding = false;
std::vector<HeldMessage> held;

// The display named by an environment variable, as "NAME=value", or nothing when it is unset.
std::string Named(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(name) + "=" + value : std::string();
}

// The one line said when the platform gave up: which of the displays given it could not reach.
std::string Unreachable(const QString& fatal)
{
    bool x11 = false, wayland = false;
    static const QRegularExpression plugin(QStringLiteral("Could not load the Qt platform plugin \"([^\"]+)\""));
    for (const HeldMessage& m : held) {
        for (auto it = plugin.globalMatch(m.text); it.hasNext();) {
            const QString name = it.next().captured(1);
            x11 = x11 || name == QLatin1String("xcb");
            wayland = wayland || name.startsWith(QLatin1String("wayland"));
        }
    }
    const std::string x = Named("DISPLAY"), w = Named("WAYLAND_DISPLAY");
    std::string tried;
    for (const auto& [wanted, given] : {std::pair(wayland, w), std::pair(x11, x)}) {
        if (wanted && !given.empty())
            tried += (tried.empty() ? "" : ", ") + given;
    }
    if (!tried.empty())
        return "mnemox: cannot reach the display it was given (" + tried + ")";
    if ((x11 || wayland) && x.empty() && w.empty())
        return "mnemox: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    // Another window system, chosen by QT_QPA_PLATFORM: its own first line says what failed.
    return "mnemox: the window system could not be started: " + fatal.section(QLatin1Char('\n'), 0, 0).toStdString();
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock guard(lock);
    if (!holding) {
        // A message that came in while the watch ended goes its usual way.
        guard.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        const std::string line = Unreachable(text) + "\n";
        if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
            // Nowhere to say it; the exit status still does.
        }
        _exit(1);
    }
    held.push_back({type, context.category ? context.category : "", context.file ? context.file : "",
                    context.function ? context.function : "", context.line, text});
}

} // namespace

DisplayWatch::DisplayWatch()
{
    const std::lock_guard guard(lock);
    holding = true;
    previous = qInstallMessageHandler(Hold);
}

DisplayWatch::~DisplayWatch()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard guard(lock);
        qInstallMessageHandler(previous);
        holding = false;
        messages = std::move(held);
        held.clear();
    }
    // Qt's note that XDG_RUNTIME_DIR is unset tells the player of nothing to mend: the program
    // needs no runtime directory (NoRuntimeDirLeft removes the one Qt makes).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool noRuntimeDir = !runtime || !*runtime;
    for (const HeldMessage& m : messages) {
        if (noRuntimeDir && m.text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            continue;
        const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                         m.function.empty() ? nullptr : m.function.c_str(),
                                         m.category.empty() ? nullptr : m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace vcl
