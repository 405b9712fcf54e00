#pragma once
// Where the service is and how every call introduces the application: the service hosts from
// the preferences (else the environment), and the common headers read from the stores with
// the application's version and build number.
#include <string>

namespace app {

class AppStores;

// stores must outlive every call made afterwards.
void configureServiceClient(AppStores& stores, const std::string& versionName, const std::string& buildNumber);

}  // namespace app
