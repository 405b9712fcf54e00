#pragma once
// The pieces the sign-in tests share: a recording home controller, the engine channel
// answered and recorded in-process, countdown clocks ticked by hand, a recording toast layer
// and the sign-in world over the sandbox service.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "TranslationMgr.h"
#include "common/ObjectRegistry.h"
#include "common/RecordingToaster.h"
#include "http/HttpTestSupport.h"
#include "http/RequestRepository.h"
#include "pages/login/controller/CountdownClock.h"
#include "pages/login/controller/HomeSessionHooks.h"
#include "pages/login/controller/LoginPageController.h"
#include "plugin/MethodChannel.h"
#include "plugin/S5ProxyPlugin.h"

namespace app::testing {

struct RecordingHome : HomeSessionHooks {
  std::vector<std::string> events;
  bool proxyStarted = false;
  void importantNoticeShow() override { events.push_back("importantNoticeShow"); }
  void updateUserData() override { events.push_back("updateUserData"); }
  // The engine's "start" goes through the home controller; the double sends it too, so the
  // engine channel sees the order of "Restart" and "start".
  void startProxy() override;
  void freeAllPort() override { events.push_back("freeAllPort"); }
  bool isProxyStarted() const override { return proxyStarted; }
  void setTransferTipShown(bool shown) override { events.push_back(shown ? "transferTip:on" : "transferTip:off"); }
  void setIpsNumber(int ipsNumber) override { events.push_back("ips:" + std::to_string(ipsNumber)); }

  S5ProxyPlugin* plugin = nullptr;
};

// The native side of "s5_proxy_plugin": records every call and answers with an empty text.
class RecordingEngine {
 public:
  RecordingEngine();
  MethodChannelMessenger& messenger() { return messenger_; }
  std::vector<std::string> methods() const;
  const std::vector<MethodCall>& calls() const { return calls_; }

 private:
  MethodChannelMessenger messenger_;
  std::vector<MethodCall> calls_;
};

class ManualClock : public CountdownClock {
 public:
  void start(std::function<void()> tick) override {
    tick_ = std::move(tick);
    ++starts;
  }
  void stop() override { tick_ = {}; }
  bool running() const { return static_cast<bool>(tick_); }
  void tick() {
    if (tick_) tick_();
  }
  int starts = 0;

 private:
  std::function<void()> tick_;
};

// Hands out manual clocks in creation order: the reset countdown's first, then the two-step one.
struct ManualClocks {
  std::vector<ManualClock*> made;
  CountdownClockFactory factory() {
    return [this] {
      auto clock = std::make_unique<ManualClock>();
      made.push_back(clock.get());
      return clock;
    };
  }
  ManualClock& forgot() { return *made.at(0); }
  ManualClock& auth() { return *made.at(1); }
};

// The registry of the sign-in flow over the sandbox: stores in a temporary home, the
// translations, the toasts, the recording home and engine, and the controller with manual
// clocks. The repository's hooks and user-interface effects are supplied by the test.
class SignInWorld {
 public:
  SignInWorld();
  // Makes the controller, then the repository with the hooks that hooks() hands out (they may
  // need the controller), then starts the controller; ui and the hooks must outlive the world.
  void start(RequestUi& ui, const std::function<RepositoryHooks&()>& hooks);

  LoginPageController& controller() { return *controller_; }
  Config& config() { return sandbox_.stores_->config(); }
  std::vector<std::string> operateTokens() const;
  std::string brindle(const std::string& plain) { return sandbox_.api().data().cipher().encipher(plain); }

  SandboxFixture sandbox_;
  ObjectRegistry registry_;
  std::shared_ptr<TranslationMgr> translations_;
  std::shared_ptr<RecordingToaster> toaster_ = std::make_shared<RecordingToaster>();
  std::shared_ptr<RecordingHome> home_ = std::make_shared<RecordingHome>();
  RecordingEngine engine_;
  std::shared_ptr<S5ProxyPlugin> plugin_;
  ManualClocks clocks_;
  std::shared_ptr<RequestRepository> repository_;
  std::shared_ptr<LoginPageController> controller_;
};

// The login reply of the sandbox account with the second step of that kind switched on.
boost::json::object loginReplyNeeding(SignInWorld& world, const std::string& cate, bool withInfo = true);

}  // namespace app::testing
