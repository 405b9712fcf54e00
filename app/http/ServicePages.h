#pragma once
// The service's own web pages that the screens link to: the list of country codes, this
// client's tutorial, the help article on direct connection, the tutorial for static IPs and
// the documentation site. They are settings: the "service/" keys of the preferences, else the
// environment (QUENBY_COUNTRY_CODE_PAGE, QUENBY_TUTORIAL_PAGE,
// QUENBY_DIRECT_CONNECTION_HELP_PAGE, QUENBY_STATIC_TUTORIAL_PAGE, QUENBY_DOCUMENTATION_SITE),
// else the stand-in service's development addresses.
#include <string>

namespace app {

class PreferencesStore;

struct ServicePages {
  std::string countryCode;
  std::string tutorial;
  std::string directConnectionHelp;
  std::string staticTutorial;
  std::string documentationSite;

  // The documentation's page on the today-list extraction links.
  std::string todayListApiTutorial() const;

  // settings may be null.
  static ServicePages load(const PreferencesStore* settings);
};

}  // namespace app
