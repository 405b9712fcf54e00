#pragma once
// The sandbox's upstream exit for the window tests whose lines really relay: started before the
// window's sandbox, which routes every line through it, and answering the engine's line checks
// itself. Any of the sandbox's accounts may use any IP through it.
#include <gtest/gtest.h>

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
  }
  std::string address() const { return exit_ ? exit_->address() : std::string(); }

  std::unique_ptr<sandbox::ExitServer> exit_;
};

}  // namespace app::testing
