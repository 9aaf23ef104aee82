#pragma once
// What the process needs from its surroundings before the platform starts.

#include <string>

namespace vcl {

// Gives /dev/null to any of standard input, output and error that is closed. A closed one
// would be taken by the next file the platform opens (the X connection), and the platform's
// first warning would then be written into that file.
void OpenClosedStandardStreams();

// Keeps the platform from starting a session bus of its own when there is none. Only the
// accessibility bridge asks for the bus, and the D-Bus library would then launch a bus daemon
// that writes under $HOME/.dbus and outlives the program; with no session bus there is no
// screen reader to talk to either. A session bus that exists is used as always.
void NoPrivateSessionBus();

// While it lives, keeps the platform's start from leaving a runtime directory behind. When
// XDG_RUNTIME_DIR is unset, Qt makes a directory "runtime-USER" under TMPDIR (it only looks there
// for a sandbox's marker file) and warns that it did; the program keeps no files, so the
// directory, when this start made it and it is still empty, is removed again at the end of the
// platform's start. The warning is not passed on either (see DisplayWatch).
// Makes sure the process may open the descriptors and take the memory the game needs: where its
// soft limits are lower but its hard limits allow them, the soft limits are raised. Where a hard
// limit does not allow them, says in one line which is missing and returns false: the platform
// would fail somewhere deep inside (a window never drawn, a crash as a dialog opens) rather than
// say so. From here on an allocation that fails ends the program with one line too.
bool EnoughResources();

class NoRuntimeDirLeft {
public:
    NoRuntimeDirLeft();
    ~NoRuntimeDirLeft();
    NoRuntimeDirLeft(const NoRuntimeDirLeft&) = delete;
    NoRuntimeDirLeft& operator=(const NoRuntimeDirLeft&) = delete;

private:
    std::string made_; // the directory Qt would make, when it does not exist yet
};

} // namespace vcl
