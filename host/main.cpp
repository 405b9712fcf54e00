#include <QApplication>

#include <cstdio>

#include "CommandLine.h"
#include "DisplayRequired.h"
#include "HostShell.h"

int main(int argc, char* argv[]) {
  if (const auto exitCode = host::answerCommandLine(argc, argv)) return *exitCode;
  const auto application = host::applicationOnADisplay(argc, argv);
  host::HostShell shell;
  QString error;
  if (!shell.start(host::HostShell::defaultOptions(), error)) {
    std::fprintf(stderr, "Quenby S5 Proxy cannot start: %s\n", qPrintable(error));
    return 1;
  }
  return QApplication::exec();
}
