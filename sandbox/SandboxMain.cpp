// The stand-in service for development and tests.
//   sandbox exit [exit flags]            only the upstream SOCKS5 exit (see exit/ExitFlags.h)
//   sandbox [api flags] [--exit-listen HOST:PORT] [--exit-record FILE]
//                                        the resource and PC API servers (see api/SandboxApiFlags.h;
//                                        --default-addresses puts them where the application
//                                        looks when no service is set)
//                                        and the exit, which accepts the sandbox accounts' proxy
//                                        password; the lines the API hands out name this exit;
//                                        and the stand-ins of BitBrowser's and AdsPower's local
//                                        APIs, on their own ports when free.
// In both forms the exit answers the engine's probe host itself (QUENBY_ENGINE_PROBE_HOST, else
// the engine's default), over HTTP and HTTPS, so line checks pass on a machine without
// internet; the full form prints where the host answers direct requests too, for the engine's
// detection requests that go without a line.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BrowserStandIn.h"
#include "ExitCommand.h"
#include "ExitFlags.h"
#include "ExitServer.h"
#include "ExitStaticStock.h"
#include "ProbeStandIn.h"
#include "SandboxApi.h"
#include "SandboxApiFlags.h"

namespace {

constexpr const char* kUsage =
    "usage: sandbox [flags]        the resource and PC API servers and the upstream SOCKS5 exit\n"
    "       sandbox exit [flags]   only the exit\n"
    "\n"
    "sandbox flags:\n"
    "  --resource-listen [HOST:]PORT      plain HTTP resource API (default 127.0.0.1:0, the system picks)\n"
    "  --pc-listen [HOST:]PORT            plain HTTP PC API (default 127.0.0.1:0)\n"
    "  --resource-tls-listen [HOST:]PORT  also serve the resource API over HTTPS\n"
    "  --pc-tls-listen [HOST:]PORT        also serve the PC API over HTTPS\n"
    "  --tls-cert-out PATH                where the generated certificate's PEM goes\n"
    "  --records-out PATH                 append every API request as a JSON line\n"
    "  --exit-listen HOST:PORT            where the exit listens (default 127.0.0.1:0)\n"
    "  --exit-record FILE                 append every exit login as a JSON line\n"
    "  --probe-ca-out PATH                where the PEM of the authority behind the probe host's\n"
    "                                     HTTPS certificate goes (for QUENBY_ENGINE_SERVICE_CA_FILE)\n"
    "  --default-addresses                the addresses the application uses when no service is set:\n"
    "                                     resource API 127.0.0.1:28601 and :28602, PC API\n"
    "                                     127.0.0.1:28611 and :28612\n"
    "  HOST must be a loopback address. The demo account's password is QUENBY_SANDBOX_PASSWORD\n"
    "  (default demo-pass-26); the exit accepts it as the proxy password.\n"
    "\n"
    "sandbox exit flags:\n"
    "  --listen HOST:PORT     where to listen (default 127.0.0.1:0)\n"
    "  --account NAME         an account whose logins are accepted (repeatable, at least one)\n"
    "  --password-file FILE   the accounts' proxy password: the file's first line (else SANDBOX_PASSWORD)\n"
    "  --record FILE          append every login as a JSON line\n"
    "  --fast                 answer every CONNECT itself (port 9 discards, others echo): benchmarks\n"
    "\n"
    "Both answer the engine's probe host (QUENBY_ENGINE_PROBE_HOST, default www.google.com) themselves.\n"
    "They run until SIGINT or SIGTERM. Exit codes: 0 stopped, 1 could not start, 2 bad flags.\n";

// What each flag of the full form wants after it.
const std::map<std::string, std::string>& serveFlagValues() {
  static const std::map<std::string, std::string> values = {
      {"--resource-listen", "[HOST:]PORT"}, {"--pc-listen", "[HOST:]PORT"},
      {"--resource-tls-listen", "[HOST:]PORT"}, {"--pc-tls-listen", "[HOST:]PORT"},
      {"--tls-cert-out", "PATH"}, {"--records-out", "PATH"},
      {"--exit-listen", "HOST:PORT"}, {"--exit-record", "FILE"}, {"--probe-ca-out", "PATH"}};
  return values;
}

bool asksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

struct ServeFlags {
  sandbox::SandboxApiOptions api;
  sandbox::ExitOptions exit;
  std::string probeAuthorityOut;
  std::string error;
};

void applyServeFlag(ServeFlags& flags, const std::string& flag, const std::string& value) {
  if (flag == "--exit-listen") {
    flags.error = sandbox::applyExitListenFlag(flags.exit, value);
  } else if (flag == "--exit-record") {
    flags.exit.recordFile = value;
  } else if (flag == "--probe-ca-out") {
    flags.probeAuthorityOut = value;
  } else {
    sandbox::applySandboxApiFlag(flags.api, flag, value, flags.error);
  }
}

ServeFlags parseServeFlags(const std::vector<std::string>& args) {
  ServeFlags flags;
  std::size_t i = 0;
  while (i < args.size() && flags.error.empty()) {
    if (args[i] == "--default-addresses") {
      sandbox::listenOnApplicationDefaults(flags.api);
      ++i;
      continue;
    }
    const auto wanted = serveFlagValues().find(args[i]);
    if (wanted == serveFlagValues().end()) {
      flags.error = "unknown flag " + args[i] + " (sandbox --help lists them)";
    } else if (i + 1 >= args.size()) {
      flags.error = args[i] + " wants " + wanted->second + " after it";
    } else {
      applyServeFlag(flags, args[i], args[i + 1]);
    }
    i += 2;
  }
  return flags;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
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
  // The exit relays a static IP only for the account that took it at the API, and for its own
  // direct-connection credentials.
  auto staticStock = std::make_shared<sandbox::StaticStock>();
  sandbox::useStaticStock(flags.exit, staticStock);
  flags.api.staticStock = staticStock;
  sandbox::blockStopSignals();
  auto exit = sandbox::ExitServer::start(std::move(flags.exit));
  if (!exit.server) {
    std::cerr << "sandbox: " << exit.error << '\n';
    return 1;
  }
  if (!flags.probeAuthorityOut.empty() && !writeText(flags.probeAuthorityOut, exit.server->probeAuthorityPem())) {
    std::cerr << "sandbox: cannot write " << flags.probeAuthorityOut << '\n';
    return 1;
  }
  flags.api.exitAddress = exit.server->address();
  auto api = sandbox::SandboxApi::start(std::move(flags.api));
  if (!api.api) {
    std::cerr << "sandbox: " << api.error << '\n';
    return 1;
  }
  auto browsers = sandbox::startBrowserStandIns();
  if (!browsers.error.empty()) {
    std::cerr << "sandbox: " << browsers.error << '\n';
    return 1;
  }
  sandbox::printSandboxApiAddresses(std::cout, *api.api);
  std::cout << "probe host stand-in: " << probeHost << '\n';
  std::cout << "probe host direct: " << exit.server->directAddress() << '\n';
  std::cout << "bitbrowser api: " << browsers.bitBrowser->baseUrl() << '\n'
            << "adspower api: " << browsers.adsPower->baseUrl() << '\n';
  std::cout << "exit listening on " << exit.server->address() << std::endl;
  sandbox::waitForStopSignal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (asksForHelp(args)) {
    std::cout << kUsage;
    return 0;
  }
  if (!args.empty() && args.front() == "exit") return sandbox::runExitCommand({args.begin() + 1, args.end()});
  return serve(args);
}
