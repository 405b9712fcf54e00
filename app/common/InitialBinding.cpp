#include "common/InitialBinding.h"

#include "plugin/S5ProxyPlugin.h"

namespace app {

void InitialBinding::dependencies(ObjectRegistry& registry) {
  // The channel client needs the host's messenger, which the host registers before the
  // application starts; the service's base addresses come from whoever registers them.
  registry.putLazy<S5ProxyPlugin>([&registry]() -> std::shared_ptr<S5ProxyPlugin> {
    const auto messenger = registry.find<MethodChannelMessenger>();
    if (!messenger) return nullptr;
    const auto baseUrls = registry.find<ServiceBaseUrls>();
    return std::make_shared<S5ProxyPlugin>(*messenger, baseUrls ? *baseUrls : ServiceBaseUrls{});
  });
}

}  // namespace app
