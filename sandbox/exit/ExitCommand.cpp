/*
 * Runs the exit as a foreground command: parse the flags, block the stop signals, start the
 * server, print its address and sleep until a signal comes. The result is the process status: 2
 * for bad flags, 1 for a failed start, 0 after a stop.
 */
#include "ExitCommand.h"

#include "ExitFlags.h"
#include "ExitServer.h"
#include "ProbeStandIn.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace sandbox {

namespace {

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void blockStopSignals() {
  const auto signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void waitForStopSignal() {
  const auto signals = stopSignals();
  int received = 0;
  sigwait(&signals, &received);
}

int runExitCommand(const std::vector<std::string>& args) {
  auto flags = parseExitFlags(args, std::getenv("SANDBOX_PASSWORD"));
  if (!flags.error.empty()) {
    std::cerr << "sandbox exit: " << flags.error << '\n';
    return 2;
  }
  flags.options.probeHosts = probeHostsFromEnvironment();
  // Threads inherit the signal mask, so this must precede the start; a thread with SIGTERM
  // unblocked could take it and end the process.
  blockStopSignals();

  auto started = ExitServer::start(std::move(flags.options));
  if (!started.server) {
    std::cerr << "sandbox exit: " << started.error << '\n';
    return 1;
  }
  // endl flushes, so a reader on a pipe gets the address before the wait begins.
  std::cout << "exit listening on " << started.server->address() << std::endl;
  waitForStopSignal();
  return 0;
}

}  // namespace sandbox
