#pragma once
// The service's own web pages that the screens link to: the list of country codes, this
// client's tutorial, the help article on direct connection, the tutorial for static IPs and
// the documentation site, and the web site's name that the help boxes show as their link's
// text. They are settings: the "service/" keys of the preferences, else the environment
// (QUENBY_COUNTRY_CODE_PAGE, QUENBY_TUTORIAL_PAGE, QUENBY_DIRECT_CONNECTION_HELP_PAGE,
// QUENBY_STATIC_TUTORIAL_PAGE, QUENBY_DOCUMENTATION_SITE, QUENBY_WEBSITE_NAME), else the
// stand-in service's development values.
#include <string>

namespace app {

class PreferencesStore;

struct ServicePages {
  std::string countryCode;
  std::string tutorial;
  std::string directConnectionHelp;
  std::string staticTutorial;
  std::string documentationSite;
  // Shown as it stands, whether or not the service's configuration ever names its web site.
  std::string websiteName;

  // The documentation's page on the today-list extraction links.
  std::string todayListApiTutorial() const;

  // settings may be null.
  static ServicePages load(const PreferencesStore* settings);
};

}  // namespace app
