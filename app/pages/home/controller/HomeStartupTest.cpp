/*
 * Drives the home controller's start-up and some of its later operations, then checks what the
 * sandbox service, the engine channel, the sign-in double and the controller's own observables
 * ended up with. Stored values are written before the controller is first asked for, because
 * start-up reads them. Effects that arrive later are polled with waitFor, while results due by the
 * time a call returns are compared at once. The timer test stands apart and uses no fixture.
 */
#include <gtest/gtest.h>

#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/RefreshTimer.h"
#include "utils/Macro.h"

namespace app {
namespace {

using testing::waitFor;

class HomeStartupTest : public testing::HomeControllerFixture {
 protected:
  // Flattens each recorded operation into one "operate=param" token, in recorded order, so a test
  // can look for a text such as "DetectionMode=Rapid Detection".
  std::vector<std::string> operations() const {
    std::vector<std::string> tokens;
    for (const auto& r : sandbox_.recordsOf("/log/operate")) tokens.push_back(r.formValue("operate") + "=" + r.formValue("param"));
    return tokens;
  }
  // Reads the records afresh on each call, which lets waitFor poll it. The local copy matters:
  // begin and end must come from the same vector.
  bool logged(const std::string& token) const {
    const auto all = operations();
    return std::find(all.begin(), all.end(), token) != all.end();
  }
};

TEST_F(HomeStartupTest, AnEmptyStoreStartsWithTheDefaultsAndTheLoginDialog) {
  controller().onInit();
  auto& c = controller();
  EXPECT_EQ(c.detectUrlController(), HomePageController::kFirstDefaultHost);
  EXPECT_EQ(c.selectedDetectUrl(), HomePageController::kFirstDefaultHost);
  EXPECT_EQ(c.detectHttpController(), "https://");
  EXPECT_EQ(c.extractType(), 1);
  EXPECT_TRUE(c.showPortForwardGuide());
  EXPECT_EQ(c.settingViewModel.beginPortController(), "30000");
  EXPECT_EQ(c.settingViewModel.endPortController(), "30049");
  EXPECT_EQ(config().getBeginPort(), "30000");
  EXPECT_EQ(config().getEndPort(), "30049");
  // Both ends of the range count: 30049 - 30000 + 1 = 50 rows.
  EXPECT_EQ(c.portForwardList().size(), 50u);
  EXPECT_EQ(c.searchViewModel.staticIpTypeController(), "双ISP");  // no table registered: the key
  EXPECT_EQ(c.searchViewModel.staticIpTypeIndex, 2);
  EXPECT_EQ(c.searchViewModel.apiPortController(), std::to_string(engine_.apiPort()));
  EXPECT_TRUE(c.searchViewModel.apiUrlController().starts_with("http://")) << c.searchViewModel.apiUrlController();
  EXPECT_NE(c.searchViewModel.apiUrlController().find(":" + std::to_string(engine_.apiPort()) + "/v1/ips?num=1&country=all"),
            std::string::npos);
  // The notice check at start-up asks for the login dialog too; the launcher shows one.
  EXPECT_EQ(signIn_.events, (std::vector<std::string>{"signed-out", "signed-out"}));
  EXPECT_FALSE(config().getIsLogin());
  // With no stored sign-in there are no credentials to start the engine with, so "start" must not
  // be sent.
  EXPECT_EQ(channel_.count("start"), 0);
  // The flag may change after onInit() returns, so it is awaited before the install reports are
  // counted.
  ASSERT_TRUE(waitFor([&] { return !config().getIsFirstInstallation(); }));
  EXPECT_EQ(sandbox_.recordsOf("/log/install").size(), 1u);
  // Extract type 1 is logged as Accurate Detection; the stored sign-in test below covers type 0,
  // logged as Rapid Detection.
  ASSERT_TRUE(waitFor([&] { return logged("DetectionMode=Accurate Detection") && logged("StaticProxylist="); }));
  // Each path gets its own wait, so the test does not depend on the order in which the requests
  // arrive.
  for (const char* path : {"/api/v2/get_line_list", "/v1/config", "/v2/support_la", "/v1/banner", "/v1/popup", "/v1/checkip"}) {
    EXPECT_TRUE(waitFor([&] { return !sandbox_.recordsOf(path).empty(); })) << path;
  }
  // The loop waits for the engine's first records.
  EXPECT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
}

// The extraction endpoints answer the device's own address only with LAN sharing on: until
// then the API page's links name loopback, and a link copied from it works.
TEST_F(HomeStartupTest, TheApiLinksNameTheDeviceOnlyWithLanSharing) {
  controller().onInit();
  auto& c = controller();
  const std::string api = ":" + std::to_string(engine_.apiPort()) + "/v1/ips?";
  EXPECT_EQ(c.apiLinkHost(), "127.0.0.1");
  EXPECT_TRUE(c.searchViewModel.apiUrlController().starts_with("http://127.0.0.1" + api))
      << c.searchViewModel.apiUrlController();
  engine_.setLanSharing(true);
  c.deviceIp.set("192.168.7.20");
  c.searchViewModel.updateApiURL();
  EXPECT_EQ(c.apiLinkHost(), "192.168.7.20");
  const auto device = getDeviceIP().address;
  const std::string named = device && !device->isEmpty() ? device->toStdString() : "127.0.0.1";
  EXPECT_TRUE(c.searchViewModel.apiUrlController().starts_with("http://" + named + api))
      << c.searchViewModel.apiUrlController();
}

TEST_F(HomeStartupTest, AStoredSignInStartsTheEngineOnceAndSignsInAgain) {
  const LoginModel stored = storeSignIn();
  sandbox_.stores_->preferences().setText("BeginPort", "21000");
  sandbox_.stores_->preferences().setText("EndPort", "21009");
  fileStore_.setValue("extract_type", 0);
  fileStore_.setValue("detect_URL", "example.test");
  fileStore_.setValue("detect_HTTP", "http://");
  fileStore_.setValue("detect_URLs", boost::json::array{"a.test", "b.test"});
  fileStore_.setValue("static_ip_type", "Single ISP");
  fileStore_.setValue("static_ip_type_index", 1);
  config().saveStaticDirectConnectionFormat(2);
  // Marks the first installation as already done; the check at the end of the test that no install
  // report was sent relies on this.
  config().saveIsFirstInstallation();
  controller().onInit();
  auto& c = controller();
  ASSERT_EQ(channel_.count("start"), 1);
  // Dereferencing the search result is valid because the assertion above has ended the test unless
  // exactly one "start" was recorded.
  const auto& start = *std::find_if(channel_.calls.begin(), channel_.calls.end(), [](const auto& call) { return call.method == "start"; });
  EXPECT_EQ(start.arguments.value("startPort"), "21000");
  // The engine is given a first port and a length rather than an end port: 21009 - 21000 + 1 = 10.
  EXPECT_EQ(start.arguments.value("portNum"), "10");
  EXPECT_EQ(start.arguments.value("username"), "demo");
  EXPECT_EQ(start.arguments.value("password"), "demo-pass-26");
  EXPECT_EQ(start.arguments.value("session").toStdString(), stored.session_id.value_or(""));
  // A stored session leads to the automatic sign-in alone; a "signed-out" entry here would mean
  // the login dialog was asked for as well.
  EXPECT_EQ(signIn_.events, (std::vector<std::string>{"again:demo:demo-pass-26"}));
  EXPECT_EQ(c.extractType(), 0);
  EXPECT_EQ(c.detectUrlController(), "example.test");
  EXPECT_EQ(c.detectHttpController(), "http://");
  ASSERT_EQ(c.detectUrlList().size(), 2u);
  EXPECT_EQ(c.detectUrlList()[1].canDeleted, 1);
  EXPECT_EQ(c.settingViewModel.staticFormatController(), "username:password:hostname:port");
  EXPECT_EQ(c.portForwardList().size(), 10u);
  EXPECT_EQ(c.searchViewModel.staticIpTypeController(), "Single ISP");
  EXPECT_EQ(c.searchViewModel.staticIpTypeIndex, 1);
  // The sign-in completing later does not send "start" a second time.
  c.startProxy();
  EXPECT_EQ(channel_.count("start"), 1);
  EXPECT_TRUE(c.isProxyStarted());
  // The absence of an install report is checked only after a start-up log entry has arrived, which
  // gives the reporting time to run.
  ASSERT_TRUE(waitFor([&] { return logged("DetectionMode=Rapid Detection"); }));
  EXPECT_TRUE(sandbox_.recordsOf("/log/install").empty());
}

TEST_F(HomeStartupTest, AnUnreadablePortRangeSendsNoStart) {
  storeSignIn();
  sandbox_.stores_->preferences().setText("BeginPort", "21000");
  // The begin port stays valid, so the unreadable end port alone has to stop the start: no length
  // can be worked out from "abc".
  sandbox_.stores_->preferences().setText("EndPort", "abc");
  controller().startProxy();
  EXPECT_EQ(channel_.count("start"), 0);
  EXPECT_FALSE(controller().isProxyStarted());
}

TEST(RefreshTimerTest, PeriodsOfZeroOrBelowKeepTheLastGoodPeriod) {
  // There is no fixture here to set up the application object, so the test makes sure of it before
  // creating the timer.
  testing::ensureCoreApplication();
  struct Step {
    std::int64_t seconds;
    bool active;
    int intervalMs;
  };
  // One timer goes through all the steps, so their order matters. 0 and -5 come before any good
  // period and leave it inactive; 5 starts it at 5000 ms; 0 and -1 then keep 5000; 7 replaces it
  // with 7000.
  const std::vector<Step> steps = {{0, false, 0}, {-5, false, 0}, {5, true, 5000}, {0, true, 5000}, {-1, true, 5000}, {7, true, 7000}};
  RefreshTimer timer([] {});
  for (const auto& step : steps) {
    timer.start(step.seconds);
    EXPECT_EQ(timer.isActive(), step.active) << step.seconds;
    // The interval is compared only while the timer is active, so the zeros in the first two rows
    // are never checked.
    if (step.active) {
      EXPECT_EQ(timer.intervalMs(), step.intervalMs) << step.seconds;
    }
  }
}

TEST_F(HomeStartupTest, TheNewestTodayListRequestWinsOverALateOlderReply) {
  storeSignIn();
  sandbox::ScriptedReply slow;
  slow.code = 0;
  // The late reply carries a filled row for a line from the catalog, so accepting it would show up
  // as a non-empty list.
  const auto& first = sandbox_.api().data().catalog().lines().front();
  slow.data = boost::json::array{boost::json::object{{"sn", brindle(first.sn)}, {"server", brindle(first.server)},
                                                      {"ip", brindle("192.0.2.50")}, {"bind_time", "1"},
                                                      {"country", "US"}, {"code", "us"}, {"state", ""}, {"city", ""},
                                                      {"area", ""}, {"isp", ""}, {"postal", ""}, {"online", "1"},
                                                      {"forward", brindle("127.0.0.1:1")}}};
  // The delay holds the first reply back for 1.5 seconds, and a count of one leaves the second
  // request to the sandbox's ordinary answer.
  slow.delay = std::chrono::milliseconds(1500);
  slow.times = 1;
  sandbox_.api().script("/api/get_tl", slow);
  controller().getTodayListRequest();
  // The second request must wait until the first has been recorded; otherwise it could take the
  // slow scripted reply itself.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/api/get_tl").size() == 1; }));
  controller().getTodayListRequest();
  const auto loaded = [&] { return std::count(hooks_.events.begin(), hooks_.events.end(), "today:loaded"); };
  // Both requests report "today:loaded", even the outdated one. Stopping at the first report would
  // check the list before the late reply had a chance to overwrite it.
  ASSERT_TRUE(waitFor([&] { return loaded() == 2; }));
  EXPECT_TRUE(controller().todayList().empty());
}

TEST_F(HomeStartupTest, EachShowOperationOpensItsPopUpAndClosesTheOthers) {
  auto& c = controller();
  auto& search = c.searchViewModel;
  // These flags exclude one another. Four of them, the personal center and the detect URL, today
  // type and favorite type lists, have no show operation in the table below and are only checked
  // for being closed.
  const std::vector<Observable<bool>*> family = {
      &search.showCountrySearch, &search.showStateSearch, &search.showCitySearch, &search.showIspSearch,
      &search.showPostalSearch, &c.showPersonalCenter, &search.showLongCountrySearch, &search.showLongIspTypeSearch,
      &search.showLongUsedIspTypeSearch, &search.showLongValiditySearch, &c.settingViewModel.isShowFormatView,
      &c.isDirectConnectionGuideShown, &search.showDetectUrlSearch, &search.showTodayTypeSearch,
      &search.showFavoriteTypeSearch};
  const std::vector<std::pair<std::function<void()>, Observable<bool>*>> shows = {
      {[&] { c.showCountrySearchView(); }, &search.showCountrySearch},
      {[&] { c.showStateSearchView(); }, &search.showStateSearch},
      {[&] { c.showCitySearchView(); }, &search.showCitySearch},
      {[&] { c.showIspSearchView(); }, &search.showIspSearch},
      {[&] { c.showPostalSearchView(); }, &search.showPostalSearch},
      {[&] { c.showLongCountrySearchView(); }, &search.showLongCountrySearch},
      {[&] { c.showLongIspTypeSearchView(); }, &search.showLongIspTypeSearch},
      {[&] { c.showLongUsedIspTypeSearchView(); }, &search.showLongUsedIspTypeSearch},
      {[&] { c.showLongValiditySearchView(); }, &search.showLongValiditySearch},
      {[&] { c.showStaticDirectConnectionFormatView(); }, &c.settingViewModel.isShowFormatView},
      {[&] { c.showStaticDirectConnectionGuideView(); }, &c.isDirectConnectionGuideShown},
  };
  for (const auto& [show, flag] : shows) {
    // Everything is opened first, so a show operation passes only if it really closes the other
    // fourteen; starting from closed flags would prove nothing.
    for (auto* member : family) member->set(true);
    show();
    // Flags are matched by address: the one paired with the operation must be true and the rest
    // false.
    for (std::size_t i = 0; i < family.size(); ++i) EXPECT_EQ(family[i]->value(), family[i] == flag) << "member " << i;
  }
  for (auto* member : family) member->set(true);
  search.showDetectHttpSearch.set(true);
  c.closeAllPopupView();
  for (auto* member : family) EXPECT_FALSE(member->value());
  EXPECT_TRUE(search.showDetectHttpSearch()) << "the protocol list is no member of the family";
}

TEST_F(HomeStartupTest, OnlyWebAddressesAreOpened) {
  int opened = 0;
  // Stands in for the platform side that opens addresses, counting each request and answering it
  // with success.
  messenger_.setMethodCallHandler(QStringLiteral("s5_openfile_plugin"), [&](const MethodCall&, const MethodResult& r) {
    ++opened;
    r.success(QString());
  });
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://x.test/", "https://"}) {
    controller().jumpBrowser(std::string(address));
  }
  controller().jumpBrowser(std::nullopt);
  controller().jumpBrowser(std::string("https://help.quenby.test/a"));
  // The good address shows that the handler can be reached; without it, a count of zero could also
  // mean that nothing is ever opened.
  ASSERT_TRUE(waitFor([&] { return opened == 1; }));
}

}  // namespace
}  // namespace app
