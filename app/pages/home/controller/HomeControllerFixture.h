#pragma once
// A home controller wired to the sandbox service, a scripted engine API and a recording
// engine channel, in a temporary home.
#include <gtest/gtest.h>

#include <memory>

#include "common/KeyValueFile.h"
#include "common/StartupStores.h"
#include "http/HttpTestSupport.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/HomeSignInFlow.h"
#include "pages/home/controller/HomeTestSupport.h"
#include "plugin/S5ProxyPlugin.h"

namespace app::testing {

template <class T>
std::shared_ptr<T> borrowed(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

struct RecordingSignIn : HomeSignInFlow {
  std::vector<std::string> events;
  void signInAgain(const LoginModel&, const std::string& email, const std::string& password) override {
    events.push_back("again:" + email + ":" + password);
  }
  void showSignedOut() override { events.push_back("signed-out"); }
};

class HomeControllerFixture : public ::testing::Test {
 protected:
  HomeControllerFixture();
  ~HomeControllerFixture() override;

  // Created on first use, after the test has prepared the stores.
  HomePageController& controller();
  // A real sign-in at the sandbox, stored as a previous run would have left it.
  LoginModel storeSignIn();
  Config& config() { return sandbox_.stores_->config(); }
  std::string brindle(const std::string& plain) { return sandbox_.api().data().cipher().encipher(plain); }
  LineModel line(const std::string& ip, const std::string& country = "US", const std::string& state = "New York",
                 const std::string& city = "New York City");

  SandboxFixture sandbox_;
  RecordingUi ui_;
  RecordingHooks hooks_;
  RequestRepository repository_;
  KeyValueFile fileStore_;
  FakeEngineApi engine_;
  RecordingToaster toaster_;
  RecordingSignIn signIn_;
  MethodChannelMessenger messenger_;
  RecordingChannel channel_;
  ObjectRegistry registry_;
  std::shared_ptr<HomePageController> controller_;
};

}  // namespace app::testing
