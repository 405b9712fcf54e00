#pragma once
// The application object needs a platform plugin that starts: on a desktop, its display.
// Where Qt can start none (no DISPLAY or WAYLAND_DISPLAY, an X server that is gone, a -display
// that answers nowhere, a -platform or QT_QPA_PLATFORM naming a plugin that is not installed)
// it writes its own lines and ends the process with an abort; this start answers instead as
// any start that cannot proceed: one sentence with the reason on standard error and exit
// status 1. What Qt says while the object is made is written once it stands.
#include <QApplication>

#include <memory>

namespace host {

// The application object on its display; ends the process with status 1 when there is none.
std::unique_ptr<QApplication> applicationOnADisplay(int& argc, char* argv[]);

}  // namespace host
