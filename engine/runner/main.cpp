// quenby-engine: runs the local proxy engine without the application, for tests, benchmarks
// and headless use. The password and the session id come from a file or the environment,
// never the command line.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <thread>

#include "Engine.h"
#include "runner/RunnerOptions.h"
#include "runner/TokenFile.h"

namespace {

using engine::runner::RunnerOptions;

constexpr int kExitParams = 2;
constexpr int kExitApiPort = 3;
constexpr int kExitOther = 1;
constexpr int kExitAccountRefused = 4;

// Set by the signal thread or once serveCommands has returned; the main thread looks at it in both
// of its loops.
std::atomic<bool> quitRequested{false};

// Lines of stdin: "restart USER SESSION", "stop", "quit". Returns at quit or end of input.
void serveCommands(engine::Engine& engine, const RunnerOptions& options) {
  // Holds the start of a line until its newline comes: "st" and then "op\n" run stop once. A last
  // line without a newline is dropped at the end of input.
  std::string pending;
  char chunk[512];
  while (!quitRequested.load()) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // The 200 ms limit lets the loop look at quitRequested while no input comes; a timeout and a
    // failed poll both go round again.
    if (::poll(&in, 1, 200) <= 0) continue;
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) return;
    pending.append(chunk, static_cast<std::size_t>(count));
    for (auto newline = pending.find('\n'); newline != std::string::npos; newline = pending.find('\n')) {
      std::istringstream line(pending.substr(0, newline));
      pending.erase(0, newline + 1);
      std::string command, user, session;
      // Missing words stay empty, so a blank line has an empty command and is passed over in
      // silence.
      line >> command >> user >> session;
      if (command == "quit") return;
      if (command == "stop") engine.stop();
      else if (command == "restart") engine.restart(user, engine::runner::readPassword(options), session);
      else if (!command.empty()) std::cerr << "unknown command: " << command << "\n";
    }
  }
}

void waitForSignal(const sigset_t& signals) {
  int received = 0;
  // The signals must be blocked by now, as main does: an unblocked SIGTERM would take its default
  // action and end the process without the orderly shutdown.
  sigwait(&signals, &received);
  quitRequested.store(true);
}

std::string bindAll(engine::Engine& engine, const RunnerOptions& options) {
  for (const auto& binding : options.bindings) {
    if (std::string error = engine.setPortSession(binding.port, binding.session); !error.empty()) {
      return "port " + std::to_string(binding.port) + ": " + error;
    }
  }
  return {};
}

// How many ports of the configured range listen (the engine logged those that cannot).
int listeningInRange(engine::Engine& engine, int startPort, int portNum) {
  int count = 0;
  // The bool adds 0 or 1 for each port; a start of 9000 with 3 ports asks for 9000, 9001 and 9002.
  for (int port = startPort; port < startPort + portNum; ++port) count += engine.state().listeningPorts.contains(port);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = engine::runner::parseOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << "quenby-engine: " << parsed.error << "\n";
    return kExitParams;
  }
  RunnerOptions& options = *parsed.options;
  if (options.help) {
    std::cout << engine::runner::usageText();
    return 0;
  }
  if (options.version) {
    std::cout << engine::runner::versionText();
    return 0;
  }

  // Signals go to one thread of ours, not to the engine's I/O threads.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Done before engine.start because new threads inherit the mask; a thread started earlier could
  // still take the signals itself.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  engine::Engine engine;
  if (const auto error = engine.start(options.start)) {
    std::cerr << "quenby-engine: " << error->message << "\n";
    if (error->code == engine::EngineErrorCode::ApiPortUnusable) return kExitApiPort;
    return error->code == engine::EngineErrorCode::ParamsError ? kExitParams : kExitOther;
  }
  // Without a service there is nothing to ask (the ports still relay what --bind gave them).
  if (!options.start.resDomain.empty()) {
    const auto check = engine.checkAccountAtService();
    if (check.verdict == engine::service::AccountVerdict::refused) {
      std::cerr << "quenby-engine: the service refused the account \"" << options.start.user << "\": " << check.message
                << "\n";
      return kExitAccountRefused;
    }
    if (check.verdict == engine::service::AccountVerdict::unanswered) {
      std::cerr << "quenby-engine: the service did not answer about the account (" << check.message
                << "); going on\n";
    }
  }
  // The token is asked of the engine after its start. Just the default path lets writeTokenFile
  // create the directory or narrow its mode; the parent of a path the user chose is left alone.
  if (std::string error = engine::runner::writeTokenFile(options.tokenFile, engine.apiToken(),
                                                         options.tokenFile == engine::runner::defaultTokenFile());
      !error.empty()) {
    std::cerr << "quenby-engine: token file: " << error << "\n";
    return kExitOther;
  }
  if (std::string error = bindAll(engine, options); !error.empty()) {
    std::cerr << "quenby-engine: --bind " << error << "\n";
    return kExitParams;
  }
  // main starts its own threads after the last early return: leaving main with a joinable
  // std::thread would terminate the process.
  std::thread records;
  if (options.printRecords) {
    records = std::thread([&engine] {
      while (auto answer = engine.apiRecord()) std::cout << *answer << std::endl;
    });
  }
  std::thread signalWaiter([&signals] { waitForSignal(signals); });
  const int startPort = engine::parseStartInteger(options.start.startPort);
  const int portNum = engine::parseStartInteger(options.start.portNum);
  // Printed once the token file and the bindings are in place, and flushed by endl, so a process
  // waiting for this line can rely on both.
  std::cout << "engine ready api=" << engine.listeningEndpoints(engine.apiPort()) << " ports=" << startPort << "-"
            << (startPort + portNum - 1) << " listening=" << listeningInRange(engine, startPort, portNum) << " of "
            << portNum << std::endl;

  if (options.readStdin) {
    // End of input counts as quit, so a run with an empty stdin ends at once unless readStdin is
    // off.
    serveCommands(engine, options);
    // Wake the signal thread when the quit came from stdin.
    if (!quitRequested.exchange(true)) pthread_kill(signalWaiter.native_handle(), SIGTERM);
  }
  while (!quitRequested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  signalWaiter.join();
  // Comes before the join, since the record thread leaves its loop only when apiRecord returns
  // nothing. The shutdown waits until that thread no longer uses the engine.
  engine.cancelApiRecord();
  if (records.joinable()) records.join();
  engine.shutdown();
  return 0;
}
