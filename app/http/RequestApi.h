#pragma once
// The base addresses of the application's calls and the process-wide host switch: each
// service server starts on its first host; the first failure of a call that switches hosts
// moves that server to its second host for the rest of the run.
#include <QUrl>

#include <string>

#include "http/ServiceHosts.h"

namespace app {

class Config;

enum class ServiceServer { resource, pc };

class RequestApi {
 public:
  static void configure(const ServiceHosts& hosts);
  static const ServiceHosts& hosts();

  static std::string baseurl();       // the resource API server
  static std::string baseurlLogin();  // the PC API server
  static std::string baseUrlOf(ServiceServer server);

  static bool resourceHostSwitched();
  static bool pcHostSwitched();
  static bool hostSwitched(ServiceServer server);
  // Sets the flag; false when it was already set (the call must not repeat then).
  static bool switchHost(ServiceServer server);
  // Both servers back on their first host, as at the start of a run.
  static void restartRun();

  // The browsers' own local API addresses, used while the settings hold none.
  static constexpr const char* kAdsPowerDefaultBaseurl = "http://local.adspower.net:50325";
  static constexpr const char* kBitBrowserDefaultBaseurl = "http://127.0.0.1:54345";
  // Read before every call to that browser's local API.
  static std::string adsBrowserBaseurl(const Config& config);
  static std::string bitBrowserBaseurl(const Config& config);

  // True for the origin (scheme, host, port) of one of the four service hosts.
  static bool isServiceOrigin(const QUrl& url);
  static bool sameOrigin(const QUrl& a, const QUrl& b);
};

}  // namespace app
