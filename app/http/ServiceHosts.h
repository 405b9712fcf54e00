#pragma once
// The service's two API servers, each with a first and a second host (origins without a
// path). They are settings: the "service/" keys of the preferences, else the environment
// (QUENBY_RESOURCE_HOST, QUENBY_RESOURCE_HOST2, QUENBY_PC_HOST, QUENBY_PC_HOST2), else the
// stand-in service's development addresses.
#include <string>

namespace app {

class PreferencesStore;

// A setting of the service: the preference key when it holds text, else the environment
// variable when set, else fallback.
std::string serviceSetting(const PreferencesStore* settings, const char* key, const char* variable,
                           std::string fallback);

struct ServiceHosts {
  std::string resourceFirst;
  std::string resourceSecond;
  std::string pcFirst;
  std::string pcSecond;

  static ServiceHosts developmentDefaults();
  // settings may be null.
  static ServiceHosts load(const PreferencesStore* settings);

  // Empty when every host is an https origin or a plain http one on loopback; otherwise why
  // not, naming the setting: the login form and the session headers must never go out in
  // clear.
  std::string refusal() const;
};

}  // namespace app
