// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/session_bus.h: keeps SDL's start-up from launching a D-Bus session bus
// where the session has none.
#pragma once

namespace pc::window {

// SDL connects to the session bus as it starts. Where there is none, libdbus runs
// dbus-launch --autolaunch, which waits seconds for a daemon that cannot start without a home
// folder, or else leaves a dbus-launch and a dbus-daemon running for the display after the
// program has ended. So when no session bus is there (DBUS_SESSION_BUS_ADDRESS unset, no
// $XDG_RUNTIME_DIR/bus socket, no bus that an earlier autolaunch left on this X display), the
// bus's address is set to one that fails at once. With a session bus nothing changes.
// Call before SDL starts and before the process has other threads (it may set a variable).
void keep_session_bus_from_autolaunching();

}  // namespace pc::window
