// The stand-in service for development and tests.
//   sandbox exit [exit flags]            only the upstream SOCKS5 exit (see exit/ExitFlags.h)
//   sandbox [api flags] [--exit-listen HOST:PORT] [--exit-record FILE]
//                                        the resource and PC API servers (see api/SandboxApiFlags.h)
//                                        and the exit, which accepts the sandbox accounts' proxy
//                                        password; the lines the API hands out name this exit.
// In both forms the exit answers the engine's probe host itself (QUENBY_ENGINE_PROBE_HOST, else
// the engine's default), so line checks pass on a machine without internet.
#include <iostream>
#include <string>
#include <vector>

#include "ExitCommand.h"
#include "ExitFlags.h"
#include "ExitServer.h"
#include "ProbeStandIn.h"
#include "SandboxApi.h"
#include "SandboxApiFlags.h"

namespace {

struct ServeFlags {
  sandbox::SandboxApiOptions api;
  sandbox::ExitOptions exit;
  std::string error;
};

ServeFlags parseServeFlags(const std::vector<std::string>& args) {
  ServeFlags flags;
  for (std::size_t i = 0; i < args.size() && flags.error.empty(); i += 2) {
    if (i + 1 >= args.size()) {
      flags.error = "missing value for " + args[i];
      break;
    }
    if (args[i] == "--exit-listen") {
      flags.error = sandbox::applyExitListenFlag(flags.exit, args[i + 1]);
      continue;
    }
    if (args[i] == "--exit-record") {
      flags.exit.recordFile = args[i + 1];
      continue;
    }
    if (sandbox::applySandboxApiFlag(flags.api, args[i], args[i + 1], flags.error) == sandbox::FlagResult::notMine) {
      flags.error = "unknown flag " + args[i];
    }
  }
  return flags;
}

// The exit accepts each sandbox account with its proxy password.
std::vector<sandbox::ExitAccount> exitAccountsOf(const sandbox::SandboxAccountSettings& settings) {
  std::vector<sandbox::ExitAccount> accounts;
  for (const auto& account : settings.accounts) accounts.push_back({account.username, account.proxyPassword});
  return accounts;
}

int serve(const std::vector<std::string>& args) {
  auto flags = parseServeFlags(args);
  if (!flags.error.empty()) {
    std::cerr << "sandbox: " << flags.error << '\n';
    return 2;
  }
  flags.exit.accounts = exitAccountsOf(flags.api.accounts);
  flags.exit.probeHosts = sandbox::probeHostsFromEnvironment();
  const std::string probeHost = flags.exit.probeHosts.front();
  sandbox::blockStopSignals();
  auto exit = sandbox::ExitServer::start(std::move(flags.exit));
  if (!exit.server) {
    std::cerr << "sandbox: " << exit.error << '\n';
    return 1;
  }
  flags.api.exitAddress = exit.server->address();
  auto api = sandbox::SandboxApi::start(std::move(flags.api));
  if (!api.api) {
    std::cerr << "sandbox: " << api.error << '\n';
    return 1;
  }
  sandbox::printSandboxApiAddresses(std::cout, *api.api);
  std::cout << "probe host stand-in: " << probeHost << '\n';
  std::cout << "exit listening on " << exit.server->address() << std::endl;
  sandbox::waitForStopSignal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "exit") return sandbox::runExitCommand({args.begin() + 1, args.end()});
  return serve(args);
}
