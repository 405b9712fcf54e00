#pragma once
// The service's own web pages that the ISP page links to: the list of country codes and this
// client's tutorial. They are settings: the "service/" keys of the preferences, else the
// environment (QUENBY_COUNTRY_CODE_PAGE, QUENBY_TUTORIAL_PAGE), else the stand-in service's
// development addresses.
#include <string>

namespace app {

class PreferencesStore;

struct ServicePages {
  std::string countryCode;
  std::string tutorial;

  // settings may be null.
  static ServicePages load(const PreferencesStore* settings);
};

}  // namespace app
