/*
 * Lets the command line end the process early, then starts the shell and runs the event loop; a
 * failed start returns 1 once its error box is closed.
 */
#include <QApplication>

#include <cstdio>

#include "CommandLine.h"
#include "DisplayRequired.h"
#include "HostShell.h"
#include "StartFailureDialog.h"

int main(int argc, char* argv[]) {
  if (const auto exitCode = host::answerCommandLine(argc, argv)) return *exitCode;
  const auto application = host::applicationOnADisplay(argc, argv);
  // Declared after the application object, so it is destroyed before it.
  host::HostShell shell;
  app::StartupError error;
  if (!shell.start(host::HostShell::defaultOptions(), error)) {
    std::fprintf(stderr, "Quenby S5 Proxy cannot start: %s\n", qPrintable(error.reason));
    host::startFailureDialog(error)->exec();
    return 1;
  }
  return QApplication::exec();
}
