#include "Process.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace vcl {

void OpenClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, since those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void NoPrivateSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    // Without an address the D-Bus library looks for the user's bus in the runtime directory,
    // and only when there is none there does it launch one.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return;
    // An address of no known kind: connecting fails at once and nothing is launched.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

NoRuntimeDirLeft::NoRuntimeDirLeft()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return;
    const passwd* user = getpwuid(geteuid());
    const std::string dir = QDir::tempPath().toStdString() + "/runtime-" + (user ? user->pw_name : "");
    struct stat there {};
    if (lstat(dir.c_str(), &there) != 0 && errno == ENOENT)
        made_ = dir;
}

NoRuntimeDirLeft::~NoRuntimeDirLeft()
{
    if (!made_.empty())
        rmdir(made_.c_str()); // fails, as it should, on a directory that something has filled
}

} // namespace vcl
