#include "http/ServiceHosts.h"

#include <cstdlib>

#include "utils/store/PreferencesStore.h"

namespace app {
namespace {

std::string setting(const PreferencesStore* settings, const char* key, const char* variable, std::string fallback) {
  if (settings) {
    if (auto stored = settings->textValue(key); stored && !stored->empty()) return *stored;
  }
  if (const char* value = std::getenv(variable); value && *value) return value;
  return fallback;
}

}  // namespace

ServiceHosts ServiceHosts::developmentDefaults() {
  return {"http://127.0.0.1:28601", "http://127.0.0.1:28602", "http://127.0.0.1:28611", "http://127.0.0.1:28612"};
}

ServiceHosts ServiceHosts::load(const PreferencesStore* settings) {
  const ServiceHosts defaults = developmentDefaults();
  return {setting(settings, "service/resource_host", "QUENBY_RESOURCE_HOST", defaults.resourceFirst),
          setting(settings, "service/resource_host2", "QUENBY_RESOURCE_HOST2", defaults.resourceSecond),
          setting(settings, "service/pc_host", "QUENBY_PC_HOST", defaults.pcFirst),
          setting(settings, "service/pc_host2", "QUENBY_PC_HOST2", defaults.pcSecond)};
}

}  // namespace app
