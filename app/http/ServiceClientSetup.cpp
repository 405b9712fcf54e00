#include "http/ServiceClientSetup.h"

#include "http/HttpRequest.h"
#include "http/RequestApi.h"
#include "http/ServiceHosts.h"
#include "utils/store/AppStores.h"

namespace app {

void configureServiceClient(AppStores& stores, const std::string& versionName, const std::string& buildNumber) {
  RequestApi::configure(ServiceHosts::load(&stores.preferences()));
  HttpClientSettings settings;
  settings.config = &stores.config();
  settings.identity.versionName = versionName;
  settings.identity.buildNumber = buildNumber;
  HttpRequest::settings() = settings;
}

}  // namespace app
