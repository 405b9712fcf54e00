/*
 * Vets the service hosts first, and only when none is refused passes them to RequestApi and the
 * stores and version to the shared HttpRequest settings.
 */
#include "http/ServiceClientSetup.h"

#include "http/HttpRequest.h"
#include "http/RequestApi.h"
#include "http/ServiceHosts.h"
#include "utils/store/AppStores.h"

namespace app {

std::optional<RefusedServiceHost> configureServiceClient(AppStores& stores, const std::string& versionName,
                                                         const std::string& buildNumber) {
  const ServiceHosts hosts = ServiceHosts::load(&stores.preferences());
  if (auto refused = hosts.refused()) return refused;
  RequestApi::configure(hosts);
  HttpClientSettings settings;
  settings.config = &stores.config();
  settings.identity.versionName = versionName;
  settings.identity.buildNumber = buildNumber;
  // Replaces the shared settings whole, so values put there earlier are lost.
  HttpRequest::settings() = settings;
  return std::nullopt;
}

}  // namespace app
