// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/session_bus.cpp: where libdbus would find a session bus, looked at as it
// looks, without starting anything.
#include "platform/host/window/session_bus.h"

#include <X11/Xlib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace pc::window {
namespace {

// No socket can ever be there: connecting fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0;
}

bool is_socket(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string machine_id() {
  for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    std::ifstream file(path);
    std::string id;
    if (file >> id) return id;
  }
  return "";
}

// dbus-launch --autolaunch marks the bus it started for a display with an X selection named
// after the user and the machine, and reuses that bus while the selection has an owner.
bool autolaunched_bus_on_display() {
  const std::string id = machine_id();
  const passwd* user = ::getpwuid(::getuid());
  if (id.empty() || user == nullptr) return false;
  ::Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return false;
  const std::string name = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + id;
  const Atom selection = XInternAtom(x, name.c_str(), True);  // only if it exists
  const bool owned = selection != None && XGetSelectionOwner(x, selection) != None;
  XCloseDisplay(x);
  return owned;
}

}  // namespace

void keep_session_bus_from_autolaunching() {
  if (set("DBUS_SESSION_BUS_ADDRESS")) return;
  if (set("XDG_RUNTIME_DIR") && is_socket(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus"))
    return;
  if (autolaunched_bus_on_display()) return;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace pc::window
