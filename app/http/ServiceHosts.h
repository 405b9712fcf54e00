#pragma once
// The service's two API servers, each with a first and a second host (origins without a
// path). They are settings: the "service/" keys of the preferences, else the environment
// (QUENBY_RESOURCE_HOST, QUENBY_RESOURCE_HOST2, QUENBY_PC_HOST, QUENBY_PC_HOST2), else the
// stand-in service's development addresses.
#include <optional>
#include <string>

namespace app {

class PreferencesStore;

// A setting of the service: the preference key when it holds text, else the environment
// variable when set, else fallback.
std::string serviceSetting(const PreferencesStore* settings, const char* key, const char* variable,
                           std::string fallback);

// A service address that would carry the login form and the session headers in clear, with
// the settings that hold it.
struct RefusedServiceHost {
  std::string url;
  std::string key;       // in the preferences' [service] section
  std::string variable;  // the environment variable read when the preferences have none

  // the service address "URL" (service/KEY or VARIABLE) must be https; plain http is accepted
  // only for loopback
  std::string describe() const;
};

struct ServiceHosts {
  std::string resourceFirst;
  std::string resourceSecond;
  std::string pcFirst;
  std::string pcSecond;

  static ServiceHosts developmentDefaults();
  // settings may be null.
  static ServiceHosts load(const PreferencesStore* settings);

  // Nothing when every host is an https origin or a plain http one on loopback; otherwise the
  // first that is not.
  std::optional<RefusedServiceHost> refused() const;
};

}  // namespace app
