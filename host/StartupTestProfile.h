#pragma once
// A private profile for tests of the executable's start-up: the sandbox fixture's temporary
// home and stores, the stand-in service on loopback named in the profile's preferences, and
// start-up options that read exactly that profile and never the keyring.
#include "common/AppStartup.h"
#include "http/HttpTestSupport.h"

namespace host::testing {

class StartupTestProfile {
 public:
  explicit StartupTestProfile(const std::string& exitAddress = {});

  // The requests of the home controller's start-up, signed out or in.
  static const std::vector<std::string>& startupPaths();
  bool startupRequestsArrived() const;

  app::testing::SandboxFixture sandbox;
  app::StartupOptions options;
};

}  // namespace host::testing
