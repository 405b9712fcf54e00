#include "common/InitialBinding.h"

#include "http/RepositoryHooks.h"
#include "http/RequestRepository.h"
#include "http/RequestUi.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/login/controller/LoginPageController.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/store/Config.h"

namespace app {

void InitialBinding::dependencies(ObjectRegistry& registry) {
  // The one repository; the user-interface effects, the hooks and the settings are registered
  // by the start-up before the first controller looks it up. Missing any, there is none.
  registry.putLazy<RequestRepository>([&registry]() -> std::shared_ptr<RequestRepository> {
    const auto ui = registry.find<RequestUi>();
    const auto hooks = registry.find<RepositoryHooks>();
    const auto config = registry.find<Config>();
    if (!ui || !hooks || !config) return nullptr;
    return std::make_shared<RequestRepository>(*ui, *hooks, *config);
  });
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
