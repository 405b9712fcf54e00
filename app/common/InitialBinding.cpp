#include "common/InitialBinding.h"

#include "pages/home/controller/HomePageController.h"
#include "pages/login/controller/LoginPageController.h"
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
  registry.putLazy<HomePageController>([&registry] { return HomePageController::create(registry); });
  registry.putLazy<HomeSessionHooks>([&registry] { return registry.find<HomePageController>(); });
  registry.putLazy<LoginPageController>([&registry] { return LoginPageController::create(registry); });
}

}  // namespace app
