/*
 * Resolves the four service origins and vets them. load asks serviceSetting for each, which tries
 * the preferences, then the environment, then the development address. refused runs the results
 * through isAllowedServiceUrl, which accepts https for any host but plain http only for loopback.
 * load itself checks nothing, so a caller must ask refused before using the hosts.
 */
#include "http/ServiceHosts.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>

#include "utils/store/PreferencesStore.h"

namespace app {
namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  // A name that is not a numeric address gives a null address and so is not loopback: nothing is
  // looked up, and 127.0.0.1.example.com is refused.
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool isAllowedServiceUrl(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

}  // namespace

std::string serviceSetting(const PreferencesStore* settings, const char* key, const char* variable,
                           std::string fallback) {
  if (settings) {
    // Empty text counts as unset, so a blank preference falls through to the environment, and a
    // blank variable to the fallback.
    if (auto stored = settings->textValue(key); stored && !stored->empty()) return *stored;
  }
  if (const char* value = std::getenv(variable); value && *value) return value;
  return fallback;
}

ServiceHosts ServiceHosts::developmentDefaults() {
  return {"http://127.0.0.1:28601", "http://127.0.0.1:28602", "http://127.0.0.1:28611", "http://127.0.0.1:28612"};
}

ServiceHosts ServiceHosts::load(const PreferencesStore* settings) {
  const ServiceHosts defaults = developmentDefaults();
  // Filled by position: the order must stay that of the struct's members, since swapped strings
  // would still compile.
  return {serviceSetting(settings, "service/resource_host", "QUENBY_RESOURCE_HOST", defaults.resourceFirst),
          serviceSetting(settings, "service/resource_host2", "QUENBY_RESOURCE_HOST2", defaults.resourceSecond),
          serviceSetting(settings, "service/pc_host", "QUENBY_PC_HOST", defaults.pcFirst),
          serviceSetting(settings, "service/pc_host2", "QUENBY_PC_HOST2", defaults.pcSecond)};
}

std::string RefusedServiceHost::describe() const {
  return "the service address \"" + url + "\" (service/" + key + " or " + variable +
         ") must be https; plain http is accepted only for loopback";
}

std::optional<RefusedServiceHost> ServiceHosts::refused() const {
  const struct {
    const char* key;
    const char* variable;
    const std::string& url;
  } hosts[] = {{"resource_host", "QUENBY_RESOURCE_HOST", resourceFirst},
               {"resource_host2", "QUENBY_RESOURCE_HOST2", resourceSecond},
               {"pc_host", "QUENBY_PC_HOST", pcFirst},
               {"pc_host2", "QUENBY_PC_HOST2", pcSecond}};
  for (const auto& host : hosts) {
    if (!isAllowedServiceUrl(host.url)) return RefusedServiceHost{host.url, host.key, host.variable};
  }
  return std::nullopt;
}

}  // namespace app
