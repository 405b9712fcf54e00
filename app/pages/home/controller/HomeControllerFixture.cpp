/*
 * Builds the surroundings a home controller needs in a test and hands them over through the
 * registry. The constructor registers the fakes and the sandbox's stores, and the controller is
 * made only when a test first asks for it. Tests therefore prepare stored state, such as a
 * sign-in, before that first call. The registry mostly borrows fixture members, and controller_ is
 * declared last so that it is destroyed before them.
 */
#include "pages/home/controller/HomeControllerFixture.h"

#include "CryptoUtils.h"

namespace app::testing {

HomeControllerFixture::HomeControllerFixture()
    : repository_(ui_, hooks_, sandbox_.stores_->config()),
      fileStore_(sandbox_.home_.path() + "/file_store.json"),
      channel_(messenger_) {
  // borrowed makes a shared_ptr that owns nothing, so the registry never deletes a fixture member.
  registry_.put<RequestRepository>(borrowed(repository_));
  registry_.put<RequestUi>(borrowed<RequestUi>(ui_));
  registry_.put<EngineApiAccess>(borrowed<EngineApiAccess>(engine_));
  registry_.put<Toaster>(borrowed<Toaster>(toaster_));
  registry_.put<HomeSignInFlow>(borrowed<HomeSignInFlow>(signIn_));
  registry_.put<MethodChannelMessenger>(borrowed(messenger_));
  // Made here rather than borrowed, as the fixture has no member for it.
  registry_.put<S5ProxyPlugin>(std::make_shared<S5ProxyPlugin>(messenger_, ServiceBaseUrls{}));
  registry_.put<AppStores>(borrowed(*sandbox_.stores_.stores));
  // The anti-detect browsers' local APIs where nothing answers: no test reaches a browser, or
  // a stand-in, that happens to run on this machine.
  config().saveBitApiDomain(closedBaseUrl());
  config().saveAdsApiDomain(closedBaseUrl());
}

HomeControllerFixture::~HomeControllerFixture() = default;

HomePageController& HomeControllerFixture::controller() {
  if (!controller_) {
    controller_ = std::make_shared<HomePageController>(registry_, *sandbox_.stores_.stores, fileStore_);
    // What the start-up's first step finds, for tests that do not run the whole start-up.
    controller_->request = registry_.find<RequestRepository>();
  }
  return *controller_;
}

LoginModel HomeControllerFixture::storeSignIn() {
  std::optional<LoginModel> signedIn;
  repository_.login("demo", "demo-pass-26", [&](const LoginModel& model) { signedIn = model; });
  // The login answers through the event loop, so the wait must come before the model is stored. If
  // no answer arrives, the test is marked failed and an empty model is returned.
  EXPECT_TRUE(waitFor([&] { return signedIn.has_value(); }));
  config().saveLoginModel(signedIn);
  config().saveIsLogin(true);
  return signedIn.value_or(LoginModel{});
}

LineModel HomeControllerFixture::line(const std::string& ip, const std::string& country, const std::string& state,
                                      const std::string& city) {
  // The server details come from the sandbox's first catalogue line, so only the address and place
  // vary between test lines. Address, sn, server and forward are enciphered; the place stays
  // plain.
  const auto& first = sandbox_.api().data().catalog().lines().front();
  LineModel model;
  model.ip = CryptoUtils::brindleEncrypto(ip);
  model.sn = brindle(first.sn);
  model.server = brindle(first.server);
  model.forward = brindle(sandbox_.api().data().forwardAddress());
  model.country = country, model.state = state, model.city = city;
  model.code = "us";
  return model;
}

}  // namespace app::testing
