#pragma once
// What the process needs from its surroundings before the platform starts.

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

} // namespace vcl
