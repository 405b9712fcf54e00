// The main road in one process: the application's home controller with the real engine of the
// host, against the stand-in service and its upstream exit, with curl as the client program.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include "BrowserStandIn.h"
#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "HeadlessChromium.h"
#include "newProxy/client/LineCheck.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/HomeEngineFixture.h"

namespace app {
namespace {

using testing::accepts;
using testing::curl;
using testing::freeRange;
using testing::TargetServer;
using testing::waitFor;

class HomeMainRoadTest : public testing::HomeEngineFixture {
 protected:
  // The stored sign-in, and the engine serving on its range.
  HomePageController& signedInApplication() {
    auto& home = startApplication();
    EXPECT_TRUE(waitFor([&] { return signIn_.signedIn == 1 && !home.lineList().empty(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return engine::processEngine().apiPort() == apiPort_; }, 30000));
    return home;
  }

  // Binds the first line of the list to port; nullopt when no answer came within boundMs.
  std::optional<bool> bindFirstLine(HomePageController& home, int port, int boundMs) {
    std::optional<bool> bound;
    home.setPortSession(std::to_string(port), SetPortType::formProxyList, {home.lineList().front(), {}, {}}, false,
                        [&](bool ok) { bound = ok; });
    waitFor([&] { return bound.has_value(); }, boundMs);
    return bound;
  }
};

TEST_F(HomeMainRoadTest, SignsInBindsALineRelaysRecordsAnExtractionAndRestoresAfterARestart) {
  // The engine's line check connects to the detection host on port 80.
  TargetServer target(80);
  if (!target.listening()) GTEST_SKIP() << "127.0.0.1:80 is taken: no detection target for the line check";
  const int begin = freeRange(5);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin);
  const std::string linePort = std::to_string(begin);
  const std::string apiBindPort = std::to_string(begin + 1);

  auto& home = startApplication();
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1 && !home.lineList().empty(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return engine::processEngine().apiPort() == apiPort_; }, 30000));
  EXPECT_TRUE(home.isProxyStarted());

  std::optional<bool> bound;
  home.setPortSession(linePort, SetPortType::formProxyList, {home.lineList().front(), {}, {}}, false,
                      [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitFor([&] { return bound.has_value(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return *bound || !records("/log/error").empty(); }));
  ASSERT_TRUE(*bound) << records("/log/error").front().formValue("reason");
  EXPECT_EQ(entry(linePort)->type.value_or(-1), 1);

  const std::string url = "http://127.0.0.1:" + std::to_string(target.port()) + "/";
  exit_->log().clear();
  EXPECT_EQ(curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + linePort), QString::fromStdString(url)}),
            "hello-e2e");
  EXPECT_EQ(curl({"-x", QString::fromStdString("http://127.0.0.1:" + linePort), QString::fromStdString(url)}),
            "hello-e2e");
  const auto logins = exit_->log().logins();
  ASSERT_EQ(logins.size(), 2u);
  const auto& lineSn = sandbox_->data().catalog().lines().front().sn;
  const std::string deviceId = stores_->config().deviceIdentifier().value_or("?");
  for (const auto& login : logins) {
    EXPECT_TRUE(login.accepted) << login.userName;
    EXPECT_EQ(login.userName.rfind("demo-", 0), 0u) << login.userName;
    EXPECT_NE(login.userName.find("-" + lineSn + "-"), std::string::npos) << login.userName;
    EXPECT_NE(login.userName.find("-" + deviceId + "-21600-"), std::string::npos) << login.userName;
    EXPECT_EQ(login.target, "127.0.0.1:" + std::to_string(target.port()));
  }

  // A script draws a today-list IP onto the next port; the binding comes back through ApiRecord.
  const std::string extraction = curl({QString::fromStdString("http://127.0.0.1:" + std::to_string(apiPort_) +
                                                             "/v1/today_random_ip?port=" + apiBindPort + "&num=1")});
  EXPECT_FALSE(extraction.empty());
  ASSERT_TRUE(waitFor([&] { return entry(apiBindPort) && entry(apiBindPort)->type == 2; }, 30000)) << extraction;
  EXPECT_EQ(entry(apiBindPort)->todayListModel->cate.value_or(""), "api");
  EXPECT_FALSE(entry(apiBindPort)->bindTime);

  // The next run: the engine holds no session for the port, the stored list restores it.
  endApplication();
  engine::processEngine().freePort(begin);
  EXPECT_EQ(curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + linePort), QString::fromStdString(url)}), "");
  auto& next = startApplication();
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1; }, 30000));
  ASSERT_TRUE(waitFor([&] { return engine::processEngine().session(begin).has_value() &&
                                   !engine::processEngine().session(begin)->Sn.empty(); }, 30000));
  EXPECT_EQ(curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + linePort), QString::fromStdString(url)}),
            "hello-e2e");
  // The engine holds the session before it answers the binding; the restore goes on to the
  // next entry only after that answer. An extraction binding is the engine's own: it is not
  // restored.
  EXPECT_TRUE(waitFor([&] { return next.portForwards().entry(apiBindPort)->type.value_or(-1) == 0; }, 30000));
  EXPECT_EQ(next.portForwards().entry(linePort)->type.value_or(-1), 1);
}

TEST_F(HomeMainRoadTest, UsedMovesTheRunningEngineToTheNewRangeAndABindingInsideBothStillRelays) {
  TargetServer target(0);
  const int begin = freeRange(30, 26000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin);
  stores_->preferences().setText("EndPort", std::to_string(begin + 9));
  auto& home = startApplication();
  // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
  bool todayLoaded = false;
  home.todayList.watch([&](const auto&) { todayLoaded = true; });
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1; }, 30000));
  ASSERT_TRUE(waitFor([&] { return todayLoaded; }, 30000));
  // So does the restore once the static used list has arrived.
  ASSERT_TRUE(waitFor([&] { return !records("/api/static_used").empty() && !home.isStaticUsedListLoading(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return engine::processEngine().apiPort() == apiPort_; }, 30000));
  for (int port = begin; port <= begin + 9; ++port) ASSERT_TRUE(accepts(port)) << port;

  // A line bound earlier on a port that both ranges hold, relayed through the stand-in exit.
  const int kept = begin + 5;
  const std::string exitAddress = exit_->address();
  const int exitPort = std::stoi(exitAddress.substr(exitAddress.rfind(':') + 1));
  const engine::Session line{"sn-kept", "s1", "US", "Austin", "session-kept", "21600", "127.0.0.1", exitPort, "1",
                             "203.0.113.9"};
  ASSERT_EQ(engine::processEngine().setPortSession(kept, line), "");
  home.portForwards().bind({1, std::to_string(kept), "203.0.113.9", "1700000000", "Austin", {}, {}, {}, {}});
  const QString proxy = QString::fromStdString("127.0.0.1:" + std::to_string(kept));
  const QString url = QString::fromStdString("http://127.0.0.1:" + std::to_string(target.port()) + "/");
  ASSERT_EQ(curl({"--socks5-hostname", proxy, url}), "hello-e2e");

  const auto use = [&](int first, int last) {
    std::optional<std::vector<PortForwardModel>> list;
    home.settingViewModel.beginPortController.set(std::to_string(first));
    home.settingViewModel.endPortController.set(std::to_string(last));
    // The user has agreed that bound ports outside the new range are freed.
    home.settingViewModel.portUpdateUsed([&](const auto& rebuilt) { list = rebuilt; }, true);
    EXPECT_TRUE(waitFor([&] { return list.has_value(); }, 30000));
    return list.value_or(std::vector<PortForwardModel>{});
  };

  auto list = use(kept, kept + 9);
  EXPECT_TRUE(toaster_.has("success:Port Set succeeded"));
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front().port, std::to_string(kept));
  EXPECT_EQ(list.front().bindIP.value_or(""), "203.0.113.9");
  for (int port = begin; port < kept; ++port) EXPECT_FALSE(accepts(port)) << port;
  for (int port = kept; port <= kept + 9; ++port) EXPECT_TRUE(accepts(port)) << port;
  EXPECT_EQ(curl({"--socks5-hostname", proxy, url}), "hello-e2e");

  // A range apart from the old one: the kept port is freed in the engine and in the list.
  list = use(begin + 20, begin + 29);
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front().port, std::to_string(begin + 20));
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), isBound));
  EXPECT_FALSE(accepts(kept));
  EXPECT_FALSE(engine::processEngine().session(kept).has_value());
  for (int port = begin + 20; port <= begin + 29; ++port) EXPECT_TRUE(accepts(port)) << port;
  EXPECT_EQ(stores_->config().getBeginPort(), std::to_string(begin + 20));
}

TEST_F(HomeMainRoadTest, ABindingWaitsForTheEnginesSlowestCheck) {
  // The accurate check: the direct request, then the upstream login and the request through
  // the line, each with its own limit in the engine.
  const engine::LineCheckSettings checks;
  const auto slowest = checks.httpTimeout + checks.connectDeadline + checks.httpTimeout;
  EXPECT_GT(std::chrono::milliseconds(HttpRequest::settings().engineBindingTimeoutMs), slowest);
}

TEST_F(HomeMainRoadTest, ALineWhoseCheckTakesLongerThanAnyServiceCallIsBoundAndRecorded) {
  // Every step of the accurate check is slow, each within the engine's limit for it: the
  // whole check takes 26 s, more than the 20 s of a service call.
  const auto targetDelay = std::chrono::seconds(7);
  TargetServer target(80, "127.0.0.2", targetDelay);
  if (!target.listening()) GTEST_SKIP() << "127.0.0.2:80 is taken: no detection target for the line check";
  const int begin = freeRange(5, 23000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin, "127.0.0.2");
  auto& home = signedInApplication();
  exit_->delayLogins(std::chrono::seconds(6));

  QElapsedTimer clock;
  clock.start();
  const auto bound = bindFirstLine(home, begin, 60000);
  ASSERT_TRUE(bound.has_value());
  EXPECT_TRUE(*bound) << (records("/log/error").empty() ? "" : records("/log/error").front().formValue("reason"));
  EXPECT_GT(clock.elapsed(), 20000);
  EXPECT_EQ(entry(std::to_string(begin))->type.value_or(-1), 1);
  EXPECT_TRUE(engine::processEngine().session(begin).has_value());
}

TEST_F(HomeMainRoadTest, ABindingTheApplicationGaveUpOnRelaysNothing) {
  // A rapid check that the exit holds back for 4 s, against a limit of 1.5 s.
  TargetServer target(80, "127.0.0.3");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.3:80 is taken: no detection target for the line check";
  const int begin = freeRange(5, 25000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin, "127.0.0.3", 0);
  auto& home = signedInApplication();
  HttpRequest::settings().engineBindingTimeoutMs = 1500;
  exit_->delayLogins(std::chrono::seconds(4));
  exit_->log().clear();

  EXPECT_EQ(bindFirstLine(home, begin, 10000), false);
  ASSERT_TRUE(waitFor([&] { return !records("/log/error").empty(); }));
  EXPECT_EQ(records("/log/error").front().formValue("reason"), "Connection timed out!");
  // The engine's check succeeds after all; the port must not relay it.
  ASSERT_TRUE(waitFor([&] { return !exit_->log().logins().empty(); }, 10000));
  waitFor([] { return false; }, 500);
  const auto session = engine::processEngine().session(begin);
  EXPECT_TRUE(!session || session->Sn.empty()) << "the engine still holds the session";
  const auto recorded = entry(std::to_string(begin));
  EXPECT_TRUE(!recorded || recorded->type.value_or(0) == 0);
  exit_->delayLogins(std::chrono::milliseconds(0));
  const std::string url = "http://127.0.0.3:80/";
  EXPECT_EQ(curl({"-m", "5", "--socks5-hostname", QString::fromStdString("127.0.0.1:" + std::to_string(begin)),
                  QString::fromStdString(url)}),
            "");
}

// A today-list row of the signed-in account, made from a line of the line list.
TodayListModel todayRowOf(const LineModel& line) {
  TodayListModel row;
  row.ip = line.ip, row.sn = line.sn, row.server = line.server, row.forward = line.forward;
  row.country = line.country, row.state = line.state, row.city = line.city, row.code = line.code;
  row.area = line.country;
  row.online = "1";
  row.bind_time = std::to_string(QDateTime::currentSecsSinceEpoch());
  return row;
}

TEST_F(HomeMainRoadTest, AProfileChosenUnderATodayRowBrowsesThroughTheBoundPort) {
  if (sandbox::findProgram("chromium").empty()) GTEST_SKIP() << "Debian's chromium is not installed";
  // The line check's target and the page, on an address of this test's own.
  TargetServer target(80, "127.0.0.7");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.7:80 is taken: no detection target for the line check";
  sandbox::BrowserStandInOptions options;
  options.browser = sandbox::ApiServer::bitBrowser;
  options.chromium = "chromium";
  auto standIn = sandbox::BrowserStandIn::start(options);
  ASSERT_TRUE(standIn.standIn) << standIn.error;
  auto& bit = *standIn.standIn;
  const int begin = freeRange(5, 24000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin, "127.0.0.7");
  stores_->config().saveBitApiDomain(bit.baseUrl());
  stores_->preferences().setBool("fingerprintBrowser_restart", true);

  auto& home = startApplication();
  // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
  bool todayLoaded = false;
  home.todayList.watch([&](const auto&) { todayLoaded = true; });
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1 && !home.lineList().empty(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return todayLoaded; }, 30000));
  ASSERT_TRUE(waitFor([&] { return engine::processEngine().apiPort() == apiPort_; }, 30000));
  auto& fingerprint = home.fingerprintBrowserViewModel;
  ASSERT_TRUE(waitFor([&] { return !fingerprint.browserList().empty(); }));
  const FingerprintBrowserModel profile = fingerprint.browserList().front();
  const std::string key = *profile.id;

  // A binding the engine refuses (the row names no upstream) leaves the profile as it was.
  const std::string port = std::to_string(begin + 2);
  TodayListModel broken = todayRowOf(home.lineList().front());
  broken.forward.clear();
  home.menuViewModel.recordIspMenu(PortForwardModel{0, std::to_string(begin + 3), {}, {}, {}, {}, {}, {}, {}},
                                   std::nullopt, broken, std::nullopt);
  fingerprint.chooseProfile(profile);
  ASSERT_TRUE(waitFor([&] { return !records("/log/error").empty(); }, 30000));
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(bit.recordsOf("/browser/update").empty());

  home.menuViewModel.recordIspMenu(PortForwardModel{0, port, {}, {}, {}, {}, {}, {}, {}}, std::nullopt,
                                   todayRowOf(home.lineList().front()), std::nullopt);
  fingerprint.chooseProfile(profile);
  ASSERT_TRUE(waitFor([&] { return bit.profile(key)->open; }, 40000));
  EXPECT_EQ(bit.profile(key)->openedWithProxy, "socks5://127.0.0.1:" + port);
  const auto updates = bit.recordsOf("/browser/update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].body, R"({"id":")" + key + R"(","proxyMethod":2,"proxyType":"socks5","host":"127.0.0.1","port":")" +
                                 port + R"(","proxyUserName":"","proxyPassword":"","isIpv6":false,"browserFingerPrint":{}})");
  const auto closes = bit.recordsOf("/browser/close");
  const auto opens = bit.recordsOf("/browser/open");
  ASSERT_EQ(closes.size(), 1u);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_GE(opens[0].timeMs - closes[0].timeMs, 500);

  // The profile's browser goes out through the bound port and the line's upstream exit.
  exit_->log().clear();
  const std::string page = "127.0.0.7:" + std::to_string(target.port());
  const auto loaded = bit.loadPage(key, "http://" + page + "/shop");
  ASSERT_FALSE(loaded) << *loaded;
  std::optional<sandbox::ExitLogin> login;
  // Chromium may send a request of its own through the proxy first.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& each : exit_->log().logins()) {
      if (each.target == page) login = each;
    }
    return login.has_value();
  }, 30000));
  EXPECT_TRUE(login->accepted) << login->userName;
  EXPECT_EQ(login->userName.rfind("demo-", 0), 0u) << login->userName;
  EXPECT_NE(login->userName.find("-" + sandbox_->data().catalog().lines().front().sn + "-"), std::string::npos);
}

// ---- detection runs through the engine ----

class DetectionRunRoadTest : public HomeMainRoadTest {
 protected:
  DetectionRunRoadTest() {
    registry_.put<HomeAlerts>(testing::borrowed<HomeAlerts>(alerts_));
    registry_.put<RequestUi>(testing::borrowed<RequestUi>(ui_));
  }

  // Signed in on count ports from begin, checking lines against host in the accurate mode.
  HomePageController& signedInOn(int begin, int count, const char* host) {
    storePreviousRun(begin, host);
    stores_->preferences().setText("EndPort", std::to_string(begin + count - 1));
    stores_->preferences().setBool("test_first_guide", true);
    auto& home = signedInApplication();
    // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
    EXPECT_TRUE(waitFor([&] { return !records("/api/get_tl").empty(); }, 30000));
    waitFor([] { return false; }, 300);
    return home;
  }
  void runToTheEnd(HomePageController& home) {
    home.startExtraction();
    ASSERT_TRUE(waitFor([&] { return home.detectPhase == 2 && !home.isDetecting(); }, 120000));
  }
  static std::vector<std::int64_t> states(const HomePageController& home) {
    std::vector<std::int64_t> found;
    for (const auto& row : home.pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
    return found;
  }
  static std::string ipOf(const LastIspLineModel& row) { return CryptoUtils::brindleDecrypto(row.line.ip); }
  std::vector<std::string> returned() const {
    std::vector<std::string> ips;
    for (const auto& r : records("/check/return")) ips.push_back(r.formValue("ips"));
    return ips;
  }
  std::string relayedUser(int port, int targetPort, const char* host) {
    exit_->log().clear();
    const std::string url = "http://" + std::string(host) + ":" + std::to_string(targetPort) + "/";
    const std::string body = curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + std::to_string(port)),
                                   QString::fromStdString(url)});
    const auto logins = exit_->log().logins();
    if (body != "hello-e2e" || logins.empty()) return "";
    return logins.back().userName;
  }

  testing::RecordingAlerts alerts_;
};

TEST_F(DetectionRunRoadTest, OneLineOnTheSecondPortPassesAndRelaysWithItsUserName) {
  TargetServer target(80, "127.0.0.4");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.4:80 is taken: no detection target for the line check";
  const int begin = freeRange(5, 27000);
  ASSERT_GT(begin, 0);
  auto& home = signedInOn(begin, 5, "127.0.0.4");
  const std::string port = std::to_string(begin + 1);
  const LineModel line = home.lineList().at(3);
  ASSERT_TRUE(home.armDetection({LastIspLineModel(port, line)}));
  EXPECT_FALSE(home.stopEnabled());
  runToTheEnd(home);

  EXPECT_EQ(states(home), (std::vector<std::int64_t>{21}));
  const auto recorded = entry(port);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->type.value_or(-1), 1);
  EXPECT_EQ(recorded->bindIP.value_or(""), CryptoUtils::brindleDecrypto(line.ip));
  const std::string user = relayedUser(begin + 1, target.port(), "127.0.0.4");
  const std::string sn = CryptoUtils::brindleDecrypto(line.sn);
  EXPECT_EQ(user.rfind("demo-", 0), 0u) << user;
  EXPECT_NE(user.find("-" + sn + "-"), std::string::npos) << user;
  EXPECT_NE(user.find("-" + CryptoUtils::brindleDecrypto(line.ip) + "-1"), std::string::npos) << user;
  EXPECT_TRUE(returned().empty());
}

TEST_F(DetectionRunRoadTest, ForwardAllOverTenLinesWithThreeRefusedThenGetProxyAgain) {
  TargetServer target(80, "127.0.0.5");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.5:80 is taken: no detection target for the line check";
  const int begin = freeRange(10, 28000);
  ASSERT_GT(begin, 0);
  auto& home = signedInOn(begin, 10, "127.0.0.5");
  std::vector<std::string> refused;
  for (std::size_t i : {1u, 4u, 7u}) refused.push_back(CryptoUtils::brindleDecrypto(home.lineList().at(i).ip));
  exit_->refuseIps(refused);

  home.forwardAllPortFromMenu();
  ASSERT_TRUE(waitFor([&] { return home.pendingLines().size() == 10; }, 30000));
  EXPECT_EQ(home.pendingLines().front().port, std::to_string(begin));
  EXPECT_EQ(home.pendingLines().back().port, std::to_string(begin + 9));
  runToTheEnd(home);

  EXPECT_EQ(states(home), (std::vector<std::int64_t>{21, 20, 21, 21, 20, 21, 21, 20, 21, 21}));
  EXPECT_EQ(home.availableCount(), 7);
  EXPECT_EQ(home.unavailableCount(), 3);
  ASSERT_TRUE(waitFor([&] { return !returned().empty(); }, 30000));
  EXPECT_EQ(returned(), (std::vector<std::string>{refused[0] + "," + refused[1] + "," + refused[2]}));
  for (int i : {1, 4, 7}) {
    const auto session = engine::processEngine().session(begin + i);
    EXPECT_TRUE(!session || session->Sn.empty()) << "a refused line still bound on " << begin + i;
  }
  EXPECT_EQ(relayedUser(begin + 2, target.port(), "127.0.0.5").find(refused[0]), std::string::npos);

  // The failed rows on lines no row holds; the exit still refuses the old ones.
  ASSERT_TRUE(waitFor([&] { return home.lineList().size() > 13; }, 30000));
  ASSERT_TRUE(home.canExtractAgain());
  home.extractFailedAgain();
  ASSERT_TRUE(waitFor([&] { return home.detectPhase == 2 && !home.isDetecting(); }, 120000));
  EXPECT_EQ(states(home), std::vector<std::int64_t>(10, 21));
  EXPECT_EQ(home.availableCount(), 10);
  for (int i : {1, 4, 7}) {
    const auto& row = home.pendingLines()[static_cast<std::size_t>(i)];
    EXPECT_EQ(std::find(refused.begin(), refused.end(), ipOf(row)), refused.end());
    const std::string user = relayedUser(begin + i, target.port(), "127.0.0.5");
    EXPECT_NE(user.find("-" + ipOf(row) + "-1"), std::string::npos) << user;
  }
  EXPECT_EQ(returned().size(), 1u);
}

TEST_F(DetectionRunRoadTest, StopDuringTheThirdOfTenRowsStopsTheRest) {
  TargetServer target(80, "127.0.0.6");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.6:80 is taken: no detection target for the line check";
  const int begin = freeRange(10, 29000);
  ASSERT_GT(begin, 0);
  auto& home = signedInOn(begin, 10, "127.0.0.6");
  home.detectRowChanged.watch([&home](std::size_t row) {
    if (row == 2 && home.pendingLines()[2].detectState == 1) home.stopDetection();
  });
  home.forwardAllPortFromMenu();
  ASSERT_TRUE(waitFor([&] { return home.pendingLines().size() == 10; }, 30000));
  runToTheEnd(home);
  EXPECT_EQ(states(home), (std::vector<std::int64_t>{21, 21, 21, 30, 30, 30, 30, 30, 30, 30}));
  EXPECT_EQ(home.testRecordLines().size(), 10u);
  EXPECT_EQ(home.testRecordAvailableCount(), 3);
  EXPECT_FALSE(engine::processEngine().session(begin + 3).has_value() &&
               !engine::processEngine().session(begin + 3)->Sn.empty());
}

}  // namespace
}  // namespace app
