/*
 * Wires the sign-in controller, the repository and the engine plugin into one registry, with
 * recording doubles for the home controller, toasts and engine. The constructor registers what the
 * controller looks up, and start() must run before controller() is used. Engine calls pass through
 * the S5ProxyPlugin and its channel into the recorder, so tests see their order and arguments.
 */
#include "pages/login/SignInTestSupport.h"

#include <gtest/gtest.h>

namespace app::testing {

void RecordingHome::startProxy() {
  events.push_back("startProxy");
  proxyStarted = true;
  // With no plugin set, the event and the flag are still recorded but the channel sees nothing.
  if (plugin) plugin->startProxy({}, QStringLiteral("50"), {}, QStringLiteral("30000"), {});
}

RecordingEngine::RecordingEngine() {
  // The handler captures this, so the recorder has to stay at its address.
  messenger_.setMethodCallHandler(kS5ProxyChannel, [this](const MethodCall& call, const MethodResult& result) {
    calls_.push_back(call);
    result.success(QString());
  });
}

std::vector<std::string> RecordingEngine::methods() const {
  std::vector<std::string> names;
  for (const auto& call : calls_) names.push_back(call.method.toStdString());
  return names;
}

SignInWorld::SignInWorld() {
  std::string error;
  auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
  EXPECT_TRUE(loaded) << error;
  translations_ = std::make_shared<TranslationMgr>(std::move(*loaded));
  translations_->setCurrentLocale("en");
  plugin_ = std::make_shared<S5ProxyPlugin>(engine_.messenger(), ServiceBaseUrls{});
  home_->plugin = plugin_.get();
  registry_.put<TranslationMgr>(translations_);
  registry_.put<Toaster>(std::shared_ptr<Toaster>(toaster_));
  registry_.put<HomeSessionHooks>(std::shared_ptr<HomeSessionHooks>(home_));
  registry_.put<S5ProxyPlugin>(plugin_);
  // The aliasing constructor with an empty owner makes a pointer that never deletes: the sandbox's
  // stores keep the config.
  registry_.put<Config>(std::shared_ptr<Config>(std::shared_ptr<Config>(), &config()));
}

void SignInWorld::start(RequestUi& ui, const std::function<RepositoryHooks&()>& hooks) {
  controller_ = std::make_shared<LoginPageController>(registry_, clocks_.factory());
  registry_.put<LoginPageController>(controller_);
  repository_ = std::make_shared<RequestRepository>(ui, hooks(), config());
  registry_.put<RequestRepository>(repository_);
  // Runs last, when the registry already holds the repository.
  controller_->onInit();
}

std::vector<std::string> SignInWorld::operateTokens() const {
  std::vector<std::string> tokens;
  for (const auto& record : sandbox_.recordsOf("/log/operate")) tokens.push_back(record.formValue("operate"));
  return tokens;
}

boost::json::object loginReplyNeeding(SignInWorld& world, const std::string& cate, bool withInfo) {
  boost::json::object data{{"session_id", "pending-session-7"},
                           {"auth_info", {{"is_open", 1}, {"cate", cate}, {"info", ""}}},
                           {"is_child", 0}};
  // Without info the model has no user name or password, so signing in with it sends no "Restart".
  if (withInfo) {
    data["info"] = {{"areas", ""},        {"email", "demo@sandbox.test"}, {"ip_nums", 5},  {"level", 1},
                    {"username", "demo"}, {"uid", 10001},                 {"pwd", world.brindle("demo-pass-26")},
                    {"total_money", 0.0}, {"google_auth", 1},             {"google_bind_url", ""},
                    {"return_ip", 0},     {"return_ip_detail", ""}};
  }
  return data;
}

}  // namespace app::testing
