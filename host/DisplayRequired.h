#pragma once
// The application object needs a display. Where Qt can open none (no DISPLAY or
// WAYLAND_DISPLAY, an X server that is gone, a -display that answers nowhere) it ends the
// process with an abort; this start answers instead as any start that cannot proceed: the
// reason on standard error and exit status 1.
#include <QApplication>

#include <memory>

namespace host {

// The application object on its display; ends the process with status 1 when there is none.
std::unique_ptr<QApplication> applicationOnADisplay(int& argc, char* argv[]);

}  // namespace host
