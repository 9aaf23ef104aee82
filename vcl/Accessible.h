#pragma once
// What a screen reader finds of the controls: a role, state and name for each, the text of an
// edit box only while it is shown, and actions that go the way the player's own input goes.

namespace vcl {

// Puts the controls' descriptions before the platform's own; once per process.
void InstallAccessibility();

} // namespace vcl
