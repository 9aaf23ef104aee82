#include "Process.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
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

namespace {

// What the game takes, with room to spare: it plays a whole game with about 10 descriptors open
// (the display's connection, the accessibility bus, the platform's event and timer pipes) and in
// an address space of about 110 MB; a larger screen, another input method or a reader take more.
constexpr rlim_t descriptorsNeeded = 64;
constexpr rlim_t addressSpaceNeeded = rlim_t{256} << 20;

void Say(const std::string& line)
{
    const std::string out = "mnemox: " + line + "\n";
    if (write(STDERR_FILENO, out.data(), out.size()) < 0) {
        // Nowhere to say it; the exit status still does.
    }
}

// Raises the soft limit of a resource to what is needed when the hard limit allows it; whether
// the process has it now.
bool Have(int resource, rlim_t needed)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed)
        return false;
    limit.rlim_cur = needed;
    return setrlimit(resource, &limit) == 0;
}

std::string Allowed(int resource, rlim_t unit)
{
    rlimit limit {};
    getrlimit(resource, &limit);
    return std::to_string(limit.rlim_cur / unit);
}

[[noreturn]] void OutOfMemory()
{
    Say("out of memory: the game cannot go on");
    _exit(1);
}

} // namespace

bool EnoughResources()
{
    if (!Have(RLIMIT_NOFILE, descriptorsNeeded)) {
        Say("too few open files allowed (ulimit -n " + Allowed(RLIMIT_NOFILE, 1) + "): the game needs " +
            std::to_string(descriptorsNeeded));
        return false;
    }
    if (!Have(RLIMIT_AS, addressSpaceNeeded)) {
        Say("too little memory allowed (ulimit -v " + Allowed(RLIMIT_AS, 1024) + " kB): the game needs " +
            std::to_string(addressSpaceNeeded >> 20) + " MB of address space");
        return false;
    }
    std::set_new_handler(OutOfMemory);
    return true;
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
