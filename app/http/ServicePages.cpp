/*
 * Fills each page address through serviceSetting, with fallbacks built on one development origin.
 */
#include "http/ServicePages.h"

#include "http/ServiceHosts.h"

namespace app {

ServicePages ServicePages::load(const PreferencesStore* settings) {
  const std::string site = ServiceHosts::developmentDefaults().pcFirst;
  // Filled by position, so the order must follow the struct's members.
  return {serviceSetting(settings, "service/country_code_page", "QUENBY_COUNTRY_CODE_PAGE", site + "/country.html"),
          serviceSetting(settings, "service/tutorial_page", "QUENBY_TUTORIAL_PAGE", site + "/help/desktop-client"),
          serviceSetting(settings, "service/direct_connection_help_page", "QUENBY_DIRECT_CONNECTION_HELP_PAGE",
                         site + "/help/user_guide/107.html"),
          serviceSetting(settings, "service/static_tutorial_page", "QUENBY_STATIC_TUTORIAL_PAGE",
                         site + "/doc/socks5-proxy/staic-residentialproxies/socks5-proxy-manager/mac-client"),
          serviceSetting(settings, "service/documentation_site", "QUENBY_DOCUMENTATION_SITE", site + "/docs"),
          serviceSetting(settings, "service/website_name", "QUENBY_WEBSITE_NAME", "www.quenby.test")};
}

std::string ServicePages::todayListApiTutorial() const {
  // Joined as it stands: a documentationSite that ends in a slash gives a double slash here.
  return documentationSite +
         "/doc/socks5-proxy/isp-proxies/socks5-proxy-manager/windows-client/function-introduction/api-extraction/"
         "api-extraction-todaylist";
}

}  // namespace app
