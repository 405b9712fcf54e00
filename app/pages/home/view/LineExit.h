#pragma once
// The sandbox's upstream exit for the window tests whose lines really relay: started before the
// window's sandbox, which routes every line through it, and answering the engine's line checks
// itself. Any of the sandbox's accounts may use any IP through it. The engine of the window is
// set up as `./dev run` sets it up, so that the default detection target (the probe host,
// https) passes: it trusts the exit's authority and sends its direct detection requests to
// the exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ExitServer.h"
#include "ProbeStandIn.h"
#include "SandboxAccount.h"

namespace app::testing {

class LineExit {
 protected:
  LineExit() {
    sandbox::ExitOptions options;
    for (const auto& a : sandbox::SandboxAccountSettings::developmentDefaults().accounts) {
      options.accounts.push_back({a.username, a.proxyPassword});
    }
    options.probeHosts = sandbox::probeHostsFromEnvironment();
    auto started = sandbox::ExitServer::start(options);
    EXPECT_TRUE(started.server) << started.error;
    exit_ = std::move(started.server);
    if (!exit_) return;
    std::ofstream(authorityFile_) << exit_->probeAuthorityPem();
    setenv("QUENBY_ENGINE_SERVICE_CA_FILE", authorityFile_.c_str(), 1);
    setenv("QUENBY_ENGINE_DIRECT_DETECTION_ADDRESS", exit_->directAddress().c_str(), 1);
  }
  ~LineExit() {
    unsetenv("QUENBY_ENGINE_SERVICE_CA_FILE");
    unsetenv("QUENBY_ENGINE_DIRECT_DETECTION_ADDRESS");
    std::error_code ignored;
    std::filesystem::remove(authorityFile_, ignored);
  }
  std::string address() const { return exit_ ? exit_->address() : std::string(); }

  std::unique_ptr<sandbox::ExitServer> exit_;
  const std::string authorityFile_ =
      (std::filesystem::temp_directory_path() / ("quenby-probe-ca-" + std::to_string(getpid()) + ".pem")).string();
};

}  // namespace app::testing
