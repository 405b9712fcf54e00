#pragma once
// Where the service is and how every call introduces the application: the service hosts from
// the preferences (else the environment), and the common headers read from the stores with
// the application's version and build number. A host that is neither https nor loopback
// http is refused, so no login form or session header goes out in clear.
#include <optional>
#include <string>

#include "http/ServiceHosts.h"

namespace app {

class AppStores;

// stores must outlive every call made afterwards. Returns the service address that is refused
// (nothing when none is): nothing is configured then, so nothing is sent.
std::optional<RefusedServiceHost> configureServiceClient(AppStores& stores, const std::string& versionName,
                                                         const std::string& buildNumber);

}  // namespace app
