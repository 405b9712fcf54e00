// The fingerprint-browser client inside the home controller, against the stand-ins of the two
// browsers' local APIs over loopback HTTP, the sandbox service (usage logs) and a scripted
// engine API (bindings).
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "BrowserStandIn.h"
#include "CryptoUtils.h"
#include "http/HttpCall.h"
#include "http/RequestApi.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/UnixTime.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

using sandbox::ApiServer;
using sandbox::BrowserStandIn;
using testing::FakeEngineApi;
using testing::waitFor;

// A delayed call that was caught instead of started. Tests compare the delay and run the call by
// hand, so none of them has to sit through the real pause.
struct Scheduled {
  int ms;
  std::function<void()> call;
};

class FingerprintTest : public testing::HomeControllerFixture {
 protected:
  FingerprintTest() {
    bit_ = startStandIn(ApiServer::bitBrowser);
    ads_ = startStandIn(ApiServer::adsPower);
    config().saveBitApiDomain(bit_->baseUrl());
    config().saveAdsApiDomain(ads_->baseUrl());
    // Reads nowMs_ at each call, so adding to it ages the kept alive answers. The time limits of
    // the HTTP calls do not use this clock and still run in real time.
    vm().setTiming({[this] { return nowMs_; }, [this](int ms, std::function<void()> call) {
                      scheduled_.push_back({ms, std::move(call)});
                    }});
  }

  // Calls still out, the usage logs above all, would answer into a repository that is gone.
  ~FingerprintTest() override {
    waitFor([] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return QCoreApplication::instance()->findChildren<HttpCall*>().isEmpty();
    });
  }

  static std::unique_ptr<BrowserStandIn> startStandIn(ApiServer browser, std::string apiKey = {}) {
    sandbox::BrowserStandInOptions options;
    options.browser = browser;
    options.apiKey = std::move(apiKey);
    auto started = BrowserStandIn::start(options);
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. The
    // reason for a failed start is printed with it.
    EXPECT_TRUE(started.standIn) << started.error;
    return std::move(started.standIn);
  }

  FingerprintBrowserViewModel& vm() { return controller().fingerprintBrowserViewModel; }
  MenuViewModel& menu() { return controller().menuViewModel; }

  // Lists both browsers and waits until both list requests have answered or failed.
  void listBoth() {
    // Each list request ends in one dismissal, whether it was answered or failed, so two more of
    // them mean that both are through. The count is taken first because earlier listings of the
    // same test have left theirs in the events.
    const auto dismissed = dismissCount();
    vm().getBrowserList();
    EXPECT_TRUE(waitFor([&] { return dismissCount() >= dismissed + 2; }));
  }
  long dismissCount() const { return std::count(toaster_.events.begin(), toaster_.events.end(), "dismiss"); }

  // Takes the path of a row menu that is about to open and returns after done, so the flag and the
  // rows can both be read right after it.
  void check() {
    bool done = false;
    vm().checkFingerprintBrowser([&] { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
  }

  FingerprintBrowserModel listed(ApiServer browser, std::size_t index) {
    const auto key = (browser == ApiServer::bitBrowser ? bit_ : ads_)->profiles().at(index).key;
    for (const auto& profile : vm().browserList()) {
      if (profileKey(profile) == key) return profile;
    }
    ADD_FAILURE() << "not listed: " << key;
    return {};
  }

  // Adding puts an entry in front, so the profiles are added from last to first and the stored
  // list ends up in the order given: {A, B} is added as B, then A.
  void storeOpenList(const std::vector<FingerprintBrowserModel>& profiles) {
    for (auto it = profiles.rbegin(); it != profiles.rend(); ++it) vm().addFingerprintBrowserOnID(*it);
  }

  // The pairs stand in the order in which the logs arrived, which need not be the order in which
  // they were sent.
  std::vector<std::pair<std::string, std::string>> operateLogs() const {
    std::vector<std::pair<std::string, std::string>> logs;
    for (const auto& record : sandbox_.recordsOf("/log/operate")) {
      logs.emplace_back(record.formValue("operate"), record.formValue("param"));
    }
    return logs;
  }
  bool logged(const std::string& operate, const std::string& param) const {
    const auto logs = operateLogs();
    return std::find(logs.begin(), logs.end(), std::pair(operate, param)) != logs.end();
  }

  // Code 0 lets the engine take the binding; any other code answers with an error text, and the
  // binding does not hold.
  void scriptBinding(int code) {
    engine_.script("/api/set_port_session", [code](const auto&) -> std::optional<std::string> {
      return FakeEngineApi::reply(code, code == 0 ? "OK" : "newProxy failed", true);
    });
  }

  TodayListModel todayRow(const std::string& ip) {
    TodayListModel row;
    const auto l = line(ip);
    row.ip = l.ip, row.sn = l.sn, row.server = l.server, row.forward = l.forward;
    row.country = "GB", row.state = "England", row.city = "London", row.code = "gb", row.area = "GB";
    row.bind_time = std::to_string(nowSeconds());
    return row;
  }
  PortForwardModel portEntry(const std::string& port) {
    PortForwardModel entry;
    entry.type = 0;
    entry.port = port;
    return entry;
  }

  std::unique_ptr<BrowserStandIn> bit_;
  std::unique_ptr<BrowserStandIn> ads_;
  std::int64_t nowMs_ = 1000;
  std::vector<Scheduled> scheduled_;
};

// ---- the requests ----

struct RequestCase {
  const char* name;
  // Gets the keys of both browsers and uses the one it needs, if any, so that all cases share one
  // signature.
  std::function<void(FingerprintBrowserViewModel&, const std::string& bitKey, const std::string& adsKey)> send;
  ApiServer browser;
  std::string method;
  std::string target;  // path and query; {key} stands for the profile's key
  // Compared for POST only, so the GET cases leave it empty.
  std::string contentType;
  std::string body;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Replaces each marker, 5 being the length of "{key}": with the key "k1", "stop?user_id={key}"
// becomes "stop?user_id=k1". Every search starts from the front again, so the key itself must not
// contain the marker.
std::string withKey(std::string text, const std::string& key) {
  for (auto at = text.find("{key}"); at != std::string::npos; at = text.find("{key}")) text.replace(at, 5, key);
  return text;
}

class FingerprintRequestTest : public FingerprintTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(FingerprintRequestTest, SendsTheBrowsersExactRequest) {
  const auto& c = GetParam();
  storeSignIn();  // the service's session headers must still not reach a browser
  const std::string bitKey = bit_->profiles()[0].key;
  const std::string adsKey = ads_->profiles()[0].key;
  auto& standIn = c.browser == ApiServer::bitBrowser ? *bit_ : *ads_;
  // Leaves the request under test as the first record.
  standIn.clearRecords();
  c.send(vm(), bitKey, adsKey);
  ASSERT_TRUE(waitFor([&] { return !standIn.records().empty(); }));
  const auto record = standIn.records().front();
  const std::string key = c.browser == ApiServer::bitBrowser ? bitKey : adsKey;
  EXPECT_EQ(record.method, c.method);
  EXPECT_EQ(record.target, withKey(c.target, key));
  EXPECT_EQ(record.body, withKey(c.body, key));
  if (c.method == "POST") {
    EXPECT_EQ(record.header("Content-Type"), c.contentType);
  }
  // Compared as a whole list, so a missing name, an additional one or another order fails the
  // case.
  EXPECT_EQ(testing::commonHeaderNames(record),
            (std::vector<std::string>{"platform", "language", "lang", "channel", "version", "build"}));
  // No AdsPower key is stored in this test, so the header has to be missing from AdsPower's
  // requests too.
  EXPECT_EQ(record.header("Authorization"), "");
}

const std::string kJson = "application/json";
// What a POST carries when its call has no JSON body, as in the BitAlive case.
const std::string kForm = "application/x-www-form-urlencoded";

// Covers list, alive, update, open and close for each browser. The first page is 0 for BitBrowser
// and 1 for AdsPower, with 100 rows a page in both. Bodies are compared as text, so the order of
// the JSON keys counts, and so does the port being text and not a number. The last argument makes
// the case's name part of the test's name, so one case can be run alone.
INSTANTIATE_TEST_SUITE_P(
    EachBrowser, FingerprintRequestTest,
    ::testing::Values(
        RequestCase{"BitList", [](auto& vm, auto&, auto&) { vm.bitBrowserListRequest(); }, ApiServer::bitBrowser,
                    "POST", "/browser/list", kJson, R"({"page":0,"pageSize":100})"},
        RequestCase{"AdsList", [](auto& vm, auto&, auto&) { vm.adsBrowserListRequest(); }, ApiServer::adsPower, "GET",
                    "/api/v1/user/list?page=1&page_size=100", "", ""},
        RequestCase{"BitAlive", [](auto& vm, auto&, auto&) { vm.bitBrowseStatusRequest([](bool) {}); },
                    ApiServer::bitBrowser, "POST", "/health", kForm, ""},
        RequestCase{"AdsAlive", [](auto& vm, auto&, auto&) { vm.adsBrowseStatusRequest([](bool) {}); },
                    ApiServer::adsPower, "GET", "/status", "", ""},
        RequestCase{"BitUpdate", [](auto& vm, auto& bit, auto&) { vm.bitBrowseUpdateRequest(bit, "30001"); },
                    ApiServer::bitBrowser, "POST", "/browser/update", kJson,
                    R"({"id":"{key}","proxyMethod":2,"proxyType":"socks5","host":"127.0.0.1","port":"30001",)"
                    R"("proxyUserName":"","proxyPassword":"","isIpv6":false,"browserFingerPrint":{}})"},
        RequestCase{"AdsUpdate", [](auto& vm, auto&, auto& ads) { vm.adsBrowseUpdateRequest(ads, "30002"); },
                    ApiServer::adsPower, "POST", "/api/v1/user/update", kJson,
                    R"({"user_id":"{key}","user_proxy_config":{"proxy_soft":"other","proxy_type":"socks5",)"
                    R"("proxy_host":"127.0.0.1","proxy_port":"30002"}})"},
        RequestCase{"BitOpen", [](auto& vm, auto& bit, auto&) { vm.bitBrowseOpenRequest(bit); },
                    ApiServer::bitBrowser, "POST", "/browser/open", kJson, R"({"id":"{key}"})"},
        RequestCase{"BitClose", [](auto& vm, auto& bit, auto&) { vm.bitBrowseCloseRequest(bit); },
                    ApiServer::bitBrowser, "POST", "/browser/close", kJson, R"({"id":"{key}"})"},
        RequestCase{"AdsOpen", [](auto& vm, auto&, auto& ads) { vm.adsBrowseOpenRequest(ads); }, ApiServer::adsPower,
                    "GET", "/api/v1/browser/start?user_id={key}", "", ""},
        RequestCase{"AdsClose", [](auto& vm, auto&, auto& ads) { vm.adsBrowseCloseRequest(ads); },
                    ApiServer::adsPower, "GET", "/api/v1/browser/stop?user_id={key}", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FingerprintTest, BaseAddressesAreReadBeforeEveryRequest) {
  vm().bitBrowseStatusRequest([](bool) {});
  ASSERT_TRUE(waitFor([&] { return bit_->recordsOf("/health").size() == 1; }));
  // A second BitBrowser takes over: the next request goes there, with nothing restarted.
  auto other = startStandIn(ApiServer::bitBrowser);
  config().saveBitApiDomain(other->baseUrl());
  vm().bitBrowseStatusRequest([](bool) {});
  ASSERT_TRUE(waitFor([&] { return other->recordsOf("/health").size() == 1; }));
  EXPECT_EQ(bit_->recordsOf("/health").size(), 1u);

  struct Case {
    std::string stored;
    std::string bit;
    std::string ads;
  } cases[] = {{"", "http://127.0.0.1:54345", "http://local.adspower.net:50325"},
               {"http://127.0.0.1:1234", "http://127.0.0.1:1234", "http://127.0.0.1:1234"}};
  for (const auto& c : cases) {
    config().saveBitApiDomain(c.stored);
    config().saveAdsApiDomain(c.stored);
    EXPECT_EQ(RequestApi::bitBrowserBaseurl(config()), c.bit) << c.stored;
    EXPECT_EQ(RequestApi::adsBrowserBaseurl(config()), c.ads) << c.stored;
  }
}

TEST_F(FingerprintTest, AdsPowerKeyIsSentAsItsBearerTokenWhenSet) {
  auto guarded = startStandIn(ApiServer::adsPower, "k-7781");
  config().saveAdsApiDomain(guarded->baseUrl());
  std::optional<bool> alive;
  vm().adsBrowseStatusRequest([&](bool up) { alive = up; });
  ASSERT_TRUE(waitFor([&] { return alive.has_value(); }));
  EXPECT_FALSE(*alive);

  config().saveAdsApiKey("k-7781");
  alive.reset();
  vm().adsBrowseStatusRequest([&](bool up) { alive = up; });
  ASSERT_TRUE(waitFor([&] { return alive.has_value(); }));
  EXPECT_TRUE(*alive);
  EXPECT_EQ(guarded->records().back().header("Authorization"), "Bearer k-7781");
  // The key belongs to AdsPower alone, and with the secrets, not in the preferences file.
  vm().bitBrowseStatusRequest([](bool) {});
  ASSERT_TRUE(waitFor([&] { return !bit_->recordsOf("/health").empty(); }));
  EXPECT_EQ(bit_->recordsOf("/health").front().header("Authorization"), "");
  EXPECT_EQ(config().getAdsApiKey(), "k-7781");
  EXPECT_FALSE(sandbox_.stores_->preferences().contains("ads_api_key"));
}

// ---- listing ----

TEST_F(FingerprintTest, ListingTakesOnePageOfEachBrowserAndMarksTheOpenProfiles) {
  vm().getBrowserList();  // nothing open yet; the rows only get listed
  EXPECT_TRUE(waitFor([&] { return dismissCount() == 2; }));
  const auto first = vm().browserList();
  ASSERT_EQ(first.size(), 106u);  // 6 BitBrowser profiles and the first 100 of 120 AdsPower ones
  // The listing above has to come first, because the models to store are looked up in it. The
  // marks appear only after listing again, since isOpened is filled in while rows are appended.
  // Index 99 is the last AdsPower profile of the first page.
  storeOpenList({listed(ApiServer::bitBrowser, 1), listed(ApiServer::adsPower, 99)});

  listBoth();
  const auto& list = vm().browserList();
  ASSERT_EQ(list.size(), 106u);
  std::set<std::string> opened;
  for (const auto& profile : list) {
    EXPECT_TRUE(profile.type == 1 || profile.type == 2);
    if (profile.isOpened) opened.insert(profileKey(profile));
  }
  // Equal sets prove both directions: the two stored profiles are marked and none of the other 104
  // is.
  EXPECT_EQ(opened, (std::set<std::string>{bit_->profiles()[1].key, ads_->profiles()[99].key}));
  // The 101st AdsPower profile is on the second page, which is not read.
  EXPECT_FALSE(std::any_of(list.begin(), list.end(),
                           [&](const auto& p) { return p.user_id == ads_->profiles()[100].key; }));
  // Rows the reader takes as they come: no number, no remark, an empty-text port.
  const auto noNumber = listed(ApiServer::bitBrowser, 3);
  EXPECT_FALSE(noNumber.seq);
  EXPECT_FALSE(noNumber.port);
  // The number is held as text whichever way the browser sends it: 5 and "5" both read as "5".
  EXPECT_EQ(listed(ApiServer::adsPower, 4).serial_number, "5");
  // Two listings with two requests each show the loading sign four times.
  EXPECT_EQ(std::count(toaster_.events.begin(), toaster_.events.end(), "loading"), 4);
}

TEST_F(FingerprintTest, TheNewestReloadWins) {
  sandbox::ScriptedReply slow;
  // Holds back only the first AdsPower listing, by 400 ms, so that its reply comes in after the
  // second reload has started. Without the listing number its 100 rows would be added a second
  // time.
  slow.delay = std::chrono::milliseconds(400);
  slow.times = 1;
  ads_->script("/api/v1/user/list", slow);
  vm().getBrowserList();
  vm().getBrowserList();
  // Four requests, four dismissals: a reply that is dropped still takes its loading sign down.
  ASSERT_TRUE(waitFor([&] { return dismissCount() == 4; }));
  std::set<std::string> keys;
  // The second part of the insert's result is false for a key already present, so a profile listed
  // twice fails here. The count of 106 below then shows that none is missing.
  for (const auto& profile : vm().browserList()) EXPECT_TRUE(keys.insert(profileKey(profile)).second);
  EXPECT_EQ(keys.size(), 106u);
  EXPECT_EQ(ads_->recordsOf("/api/v1/user/list").size(), 2u);
}

TEST_F(FingerprintTest, NeitherBrowserRunningListsNothingAndOffersNoProfileSubmenu) {
  config().saveBitApiDomain(testing::closedBaseUrl());
  config().saveAdsApiDomain(testing::closedBaseUrl());
  vm().saveFingerprintBrowserSwitch(true);
  vm().initialization();
  EXPECT_TRUE(vm().isOpenDetection());
  EXPECT_TRUE(waitFor([&] { return dismissCount() == 2; }));
  EXPECT_TRUE(vm().browserList().empty());
  // With detection on and an entry of type 1 stored, the only thing that keeps the flag off is
  // that neither browser is alive.
  FingerprintBrowserModel stored;
  stored.type = 1, stored.id = "a1";
  vm().addFingerprintBrowserOnID(stored);
  check();
  EXPECT_FALSE(menu().showFingerprintMenu());
  EXPECT_TRUE(menu().fingerprintMenuItems().empty());
  // A browser that is down is no failure the user is told of.
  for (const auto& event : toaster_.events) EXPECT_TRUE(event == "loading" || event == "dismiss") << event;
}

// ---- the menu flag and the profile rows ----

struct FlagCase {
  const char* name;
  bool detection;
  std::vector<int> openTypes;  // types of the stored open-list entries
  bool bitUp;
  bool adsUp;
  bool flag;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class MenuFlagTest : public FingerprintTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(MenuFlagTest, OffersProfilesOnlyForARunningBrowserWithOpenProfiles) {
  const auto& c = GetParam();
  if (!c.bitUp) config().saveBitApiDomain(testing::closedBaseUrl());
  if (!c.adsUp) config().saveAdsApiDomain(testing::closedBaseUrl());
  // Saved before initialization, which copies it into the observable that the flag is computed
  // from.
  vm().saveFingerprintBrowserSwitch(c.detection);
  for (const int type : c.openTypes) {
    FingerprintBrowserModel entry;
    entry.type = type;
    // Both keys are filled for every type, so the result rests on the type and not on a missing
    // key.
    entry.id = "id-" + std::to_string(type);
    entry.user_id = "user-" + std::to_string(type);
    vm().addFingerprintBrowserOnID(entry);
  }
  vm().initialization();
  check();
  EXPECT_EQ(menu().showFingerprintMenu(), c.flag);
}

// Only the two cases with an entry of a running browser expect true. AdsOnlyEntriesWithAdsDown
// shows that a live BitBrowser does not help entries of the other browser, and OtherTypesOnly that
// type 3 belongs to neither, though both are up.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuFlagTest,
    ::testing::Values(FlagCase{"DetectionOff", false, {1, 2}, true, true, false},
                      FlagCase{"EmptyOpenList", true, {}, true, true, false},
                      FlagCase{"AdsOnlyEntriesWithAdsDown", true, {2, 2}, true, false, false},
                      FlagCase{"AdsOnlyEntriesWithAdsUp", true, {2}, false, true, true},
                      FlagCase{"BitEntryWithBitUp", true, {1}, true, false, true},
                      FlagCase{"BothDown", true, {1, 2}, false, false, false},
                      FlagCase{"OtherTypesOnly", true, {3}, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FingerprintTest, ProfileRowsAreTheListedProfilesOfLiveBrowsersInListOrder) {
  vm().saveFingerprintBrowserSwitch(true);
  vm().initialization();
  EXPECT_TRUE(waitFor([&] { return dismissCount() == 2; }));
  const auto noNumber = listed(ApiServer::bitBrowser, 3);
  const auto withRemark = listed(ApiServer::bitBrowser, 0);
  const auto adsProfile = listed(ApiServer::adsPower, 2);  // no remark
  // Switched on twice: the open list holds it twice, the menu shows it once.
  storeOpenList({adsProfile, noNumber, withRemark, adsProfile});
  check();
  ASSERT_TRUE(menu().showFingerprintMenu());
  // In the order of the listing (whichever browser answered first), each profile once.
  std::vector<std::string> expected;
  for (const auto& profile : vm().browserList()) {
    const auto key = profileKey(profile);
    // Each key is compared in the field its browser uses, id for the two BitBrowser profiles and
    // user_id for the AdsPower one.
    if (key == *noNumber.id || key == *withRemark.id || key == *adsProfile.user_id) expected.push_back(key);
  }
  std::vector<std::string> shown;
  std::map<std::string, FingerprintMenuItem> byKey;
  for (const auto& item : menu().fingerprintMenuItems()) {
    shown.push_back(profileKey(item.profile));
    // Keyed for the checks that follow, since the place of an item depends on which browser was
    // listed first.
    byKey[profileKey(item.profile)] = item;
  }
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(shown.size(), 3u);
  const auto& bitItem = byKey[*withRemark.id];
  EXPECT_EQ(bitItem.number, "1");
  EXPECT_EQ(bitItem.remark, withRemark.remark.value_or("?"));
  EXPECT_EQ(bitItem.icon, "images/fingerprintBrowser/bit_icon.png");
  // A profile without a number shows an empty text, not 0.
  EXPECT_EQ(byKey[*noNumber.id].number, "");
  const auto& adsItem = byKey[*adsProfile.user_id];
  EXPECT_EQ(adsItem.number, "3");
  EXPECT_EQ(adsItem.remark, "");
  EXPECT_EQ(adsItem.icon, "images/fingerprintBrowser/ads_icon.png");

  // AdsPower goes away: its profile leaves the rows at the next opening, BitBrowser's stay.
  nowMs_ += FingerprintAliveChecks::kKeepMs;
  config().saveAdsApiDomain(testing::closedBaseUrl());
  check();
  EXPECT_TRUE(menu().showFingerprintMenu());
  EXPECT_EQ(menu().fingerprintMenuItems().size(), 2u);
}

TEST_F(FingerprintTest, ProfilesOpenedBeforeTheirBrowserWasListedGiveAnEmptySubmenu) {
  vm().saveFingerprintBrowserSwitch(true);
  vm().initialization();
  EXPECT_TRUE(waitFor([&] { return dismissCount() == 2; }));
  // The flag looks at the open list, the rows come from the listing. An entry that is open but not
  // listed therefore turns the flag on without giving a row.
  FingerprintBrowserModel unlisted;
  unlisted.type = 1, unlisted.id = "started-later";
  vm().addFingerprintBrowserOnID(unlisted);
  check();
  EXPECT_TRUE(menu().showFingerprintMenu());
  EXPECT_TRUE(menu().fingerprintMenuItems().empty());
}

TEST_F(FingerprintTest, AliveChecksRunSideBySideWithAShortLimitAndAreKeptAFewSeconds) {
  sandbox::ScriptedReply hanging;
  // Far longer than the limit of 1500 ms, so both checks end by timeout and count as not alive.
  hanging.delay = std::chrono::milliseconds(8000);
  bit_->script("/health", hanging);
  ads_->script("/status", hanging);
  vm().saveFingerprintBrowserSwitch(true);
  vm().isOpenDetection.set(true);
  const auto started = std::chrono::steady_clock::now();
  check();
  const auto took = std::chrono::steady_clock::now() - started;
  // One short limit for both at once, not four 20-second waits one after another.
  EXPECT_LT(took, std::chrono::milliseconds(FingerprintBrowserViewModel::kAliveTimeoutMs * 2));
  EXPECT_FALSE(menu().showFingerprintMenu());
  // One opening needs the alive answers twice, for the flag and for the rows. A single record for
  // each browser shows that the second step reused the answers of the first.
  ASSERT_EQ(bit_->recordsOf("/health").size(), 1u);
  ASSERT_EQ(ads_->recordsOf("/status").size(), 1u);
  // Checks sent in turn would arrive about a whole timeout of 1500 ms apart, well over the 500 ms
  // allowed.
  EXPECT_LT(std::abs(bit_->recordsOf("/health")[0].timeMs - ads_->recordsOf("/status")[0].timeMs), 500);

  bit_->clearScripts();
  ads_->clearScripts();
  check();  // within the keep time: the answers are reused
  EXPECT_EQ(bit_->recordsOf("/health").size(), 1u);
  // A step of exactly kKeepMs is enough to make the kept answers too old.
  nowMs_ += FingerprintAliveChecks::kKeepMs;
  check();
  EXPECT_EQ(bit_->recordsOf("/health").size(), 2u);
  EXPECT_EQ(ads_->recordsOf("/status").size(), 2u);

  // Menus opened while a check is out wait for it rather than asking again.
  nowMs_ += FingerprintAliveChecks::kKeepMs;
  int done = 0;
  vm().checkFingerprintBrowser([&] { ++done; });
  vm().checkFingerprintBrowser([&] { ++done; });
  ASSERT_TRUE(waitFor([&] { return done == 2; }));
  // Two menus with two steps each want the answer four times, yet the count goes only from 2 to 3.
  EXPECT_EQ(bit_->recordsOf("/health").size(), 3u);
}

// ---- the open list ----

TEST_F(FingerprintTest, OpenListKeepsOrderDuplicatesAndOtherTypes) {
  FingerprintBrowserModel a, b, c, other;
  a.type = 1, a.id = "A";
  b.type = 2, b.user_id = "B";
  c.type = 2, c.user_id = "A";  // an AdsPower profile whose user_id happens to equal A's id
  other.type = 3, other.id = "A";
  EXPECT_TRUE(vm().getFingerprintBrowserOpenList().empty());
  vm().removeFingerprintBrowserOnID(a);  // nothing stored: nothing happens
  EXPECT_FALSE(sandbox_.stores_->preferences().contains(prefs::kFingerprintBrowserOpenList));

  // The pointers give the adding order a, b, other, c, a, with a added twice on purpose.
  for (const auto* p : {&a, &b, &other, &c, &a}) vm().addFingerprintBrowserOnID(*p);
  auto keys = [&] {
    std::vector<std::string> found;
    for (const auto& p : vm().getFingerprintBrowserOpenList()) found.push_back(std::to_string(*p.type) + profileKey(p));
    return found;
  };
  // Each entry went to the front, so the list reads in reverse order of adding. "3" stands without
  // a key, because a type other than 1 is read as AdsPower and that entry has no user_id.
  EXPECT_EQ(keys(), (std::vector<std::string>{"1A", "2A", "3", "2B", "1A"}));
  vm().removeFingerprintBrowserOnID(a);
  // Removing a takes out both of its entries but neither the AdsPower profile whose user_id is "A"
  // nor the entry of type 3 whose id is "A", so the type counts along with the key.
  EXPECT_EQ(keys(), (std::vector<std::string>{"2A", "3", "2B"}));
  // Stored as profile objects with the ten keys, no local flag.
  const auto stored = boost::json::parse(*sandbox_.stores_->preferences().textValue(prefs::kFingerprintBrowserOpenList));
  const auto& entry = stored.as_array().at(0).as_object();
  EXPECT_EQ(entry.size(), 10u);
  EXPECT_FALSE(entry.contains("isOpened"));
}

TEST_F(FingerprintTest, ARowSwitchedOffAndOnAgainStandsOnceInFront) {
  listBoth();
  // Finds the row by key at each use, as its place depends on which browser answered first.
  const auto index = [&](ApiServer browser, std::size_t n) {
    const auto key = (browser == ApiServer::bitBrowser ? bit_ : ads_)->profiles()[n].key;
    const auto& list = vm().browserList();
    return static_cast<std::size_t>(std::find_if(list.begin(), list.end(), [&](const auto& p) { return profileKey(p) == key; }) -
                                    list.begin());
  };
  vm().switchProfile(index(ApiServer::bitBrowser, 0));
  vm().switchProfile(index(ApiServer::adsPower, 5));
  vm().switchProfile(index(ApiServer::bitBrowser, 0));  // off
  EXPECT_FALSE(vm().browserList()[index(ApiServer::bitBrowser, 0)].isOpened);
  vm().switchProfile(index(ApiServer::bitBrowser, 0));  // on again
  const auto open = vm().getFingerprintBrowserOpenList();
  // Three switches on and one off leave two entries. The BitBrowser profile stands in front of the
  // AdsPower one, although it was first switched on before it, because switching it off removed it
  // and switching it on added it anew.
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].id, bit_->profiles()[0].key);
  EXPECT_EQ(open[1].user_id, ads_->profiles()[5].key);
  EXPECT_TRUE(vm().browserList()[index(ApiServer::bitBrowser, 0)].isOpened);
}

// ---- the dialog's controls and their usage events ----

TEST_F(FingerprintTest, DialogControlsStoreTheirValueAndSendTheirEvent) {
  controller().configModel.update([](ConfigModel& m) { m.adsbrowserhelp = "https://help.example.com/ads"; });
  int launched = 0;
  vm().setDialogLauncher([&] { ++launched; });
  vm().showFingerprintBrowserList();
  vm().switchDetection();
  // Switched twice, so the stored value ends as off again while both changes are logged, one
  // "true" and one "false".
  vm().switchAutoRestart();
  vm().switchAutoRestart();
  vm().refreshBrowserList();
  vm().openTutorial(FingerprintBrowser::adsPower);
  vm().openTutorial(FingerprintBrowser::bitBrowser);  // no address configured: only the event
  // Seven events are due: one for showing the dialog, one for detection, two for restarting, one
  // for the refresh and two for the tutorials. The BitBrowser list is asked twice, since showing
  // the dialog and refreshing it both reload.
  ASSERT_TRUE(waitFor([&] { return operateLogs().size() >= 7 && bit_->recordsOf("/browser/list").size() == 2; }));
  EXPECT_EQ(launched, 1);
  // Each event is a call of its own, so they may arrive in any order.
  auto logs = operateLogs();
  std::sort(logs.begin(), logs.end());
  EXPECT_EQ(logs, (std::vector<std::pair<std::string, std::string>>{{"FingerprintBrowser", "Init"},
                                                                    {"FingerprintBrowserDetection", "true"},
                                                                    {"FingerprintBrowserHelp", "AdsPower"},
                                                                    {"FingerprintBrowserHelp", "BitBrowser"},
                                                                    {"FingerprintBrowserRefresh", ""},
                                                                    {"FingerprintBrowserRestart", "false"},
                                                                    {"FingerprintBrowserRestart", "true"}}));
  EXPECT_TRUE(vm().getFingerprintBrowserSwitch());
  EXPECT_FALSE(vm().getFingerprintBrowserRestart());
  for (const auto& record : sandbox_.recordsOf("/log/operate")) {
    if (record.formValue("operate") == "FingerprintBrowserRefresh") {
      EXPECT_FALSE(record.form.at(1).value);  // sent as the bare key
    }
  }
}

// ---- a profile chosen under a port ----

class ProfileActionTest : public FingerprintTest {
 protected:
  ProfileActionTest() {
    storeSignIn();
    // Comes back in the usage logs as "IspIpNum:12".
    controller().ipsNumber.set(12);
    listBoth();
  }
  // The port submenu of a today-list row opened on port 30007, then the profile chosen.
  void chooseUnderTodayRow(const FingerprintBrowserModel& profile) {
    // chooseProfile takes the port, address and country from this record and only the profile from
    // its argument, so the menu has to be recorded first.
    menu().recordIspMenu(portEntry("30007"), std::nullopt, todayRow("198.51.100.23"), std::nullopt);
    vm().chooseProfile(profile);
  }
  // Leaves out the list calls, which the constructor has already made, so that what remains is
  // what choosing a profile caused, in the order it arrived.
  std::vector<std::string> profileCalls(const BrowserStandIn& standIn) const {
    std::vector<std::string> paths;
    for (const auto& r : standIn.records()) {
      if (r.path != "/browser/list" && r.path != "/api/v1/user/list") paths.push_back(r.path);
    }
    return paths;
  }
};

TEST_F(ProfileActionTest, ABoundPortIsHandedToTheProfileAndLogged) {
  scriptBinding(0);
  const auto profile = listed(ApiServer::bitBrowser, 2);
  chooseUnderTodayRow(profile);
  // The port changes only at the end of the chain, after the binding held and the update was
  // taken, so this one condition waits for both.
  ASSERT_TRUE(waitFor([&] { return bit_->profile(*profile.id)->proxy.port == "30007"; }));
  EXPECT_EQ(engine_.callsTo("/api/set_port_session").size(), 1u);
  // With restarting off, the update is the only call that a choice makes.
  EXPECT_EQ(profileCalls(*bit_), std::vector<std::string>{"/browser/update"});
  EXPECT_TRUE(scheduled_.empty());  // restart is off
  EXPECT_TRUE(waitFor([&] {
    return logged("FingerprintBrowser", "port:30007,Login:false,IspIpNum:12,Type:bit,Ip:198.51.100.23,Country:GB");
  }));
}

TEST_F(ProfileActionTest, WithRestartOnTheProfileClosesAndOpensHalfASecondAfterTheClose) {
  scriptBinding(0);
  vm().switchAutoRestart();
  const auto profile = listed(ApiServer::adsPower, 7);
  chooseUnderTodayRow(profile);
  // The reopening is scheduled from the close's reply, so an entry in scheduled_ proves that the
  // close was answered. Nothing has been opened yet, as the next check shows.
  ASSERT_TRUE(waitFor([&] { return profileCalls(*ads_).size() == 2 && !scheduled_.empty(); }));
  EXPECT_EQ(profileCalls(*ads_), (std::vector<std::string>{"/api/v1/user/update", "/api/v1/browser/stop"}));
  ASSERT_EQ(scheduled_.size(), 1u);
  EXPECT_EQ(scheduled_[0].ms, 500);
  // Stands for the half second going by.
  scheduled_[0].call();
  ASSERT_TRUE(waitFor([&] { return ads_->profile(*profile.user_id)->open; }));
  EXPECT_EQ(profileCalls(*ads_).back(), "/api/v1/browser/start");
  EXPECT_EQ(ads_->profile(*profile.user_id)->proxy.port, "30007");
  EXPECT_TRUE(waitFor([&] {
    return logged("FingerprintBrowser", "port:30007,Login:false,IspIpNum:12,Type:ads,Ip:198.51.100.23,Country:GB");
  }));
}

TEST_F(ProfileActionTest, ABindingThatDoesNotHoldChangesNoProfile) {
  struct Case {
    const char* name;
    std::function<void()> chooseRow;
  };
  const auto profile = listed(ApiServer::bitBrowser, 0);
  const Case cases[] = {
      {"the engine refuses",
       [&] {
         scriptBinding(-1);
         chooseUnderTodayRow(profile);
       }},
      // A proxy-list line binds only through its one-row detection run, which nobody starts.
      {"proxy line without its run",
       [&] {
         menu().recordIspMenu(portEntry("30008"), line("203.0.113.9"), std::nullopt, std::nullopt);
         vm().chooseProfile(profile);
       }},
      {"static row without its road",
       [&] {
         UsedListModel used;
         used.ip = "192.0.2.44";
         menu().recordStaticMenu(portEntry("30009"), 2, std::nullopt, used);
         vm().chooseProfile(profile);
       }},
  };
  for (const auto& c : cases) {
    // The logs add up over the cases, so only growth from this number shows that the present
    // choice has been logged.
    const auto logs = operateLogs().size();
    c.chooseRow();
    // The choice is logged at once; wait for it and for any binding to settle.
    ASSERT_TRUE(waitFor([&] { return operateLogs().size() > logs; })) << c.name;
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(profileCalls(*bit_).empty()) << c.name;
  }
  EXPECT_TRUE(logged("FingerprintBrowser", "port:30008,Login:false,IspIpNum:12,Type:bit,Ip:203.0.113.9,Country:US"));
  // The line's menu asked for the balance before arming its run.
  EXPECT_TRUE(logged("FingerprintBrowser", "port:30009,Login:false,IspIpNum:" + std::to_string(controller().ipsNumber()) +
                                               ",Type:bit,Ip:192.0.2.44,Country:"));
  // After all three choices the profile still has no proxy.
  EXPECT_EQ(bit_->profile(*profile.id)->proxy.type, "noproxy");
}

TEST_F(ProfileActionTest, RefusalsAndFailuresOfTheBrowserAreShown) {
  scriptBinding(0);
  vm().switchAutoRestart();
  sandbox::ScriptedReply refused;
  refused.code = -1;
  refused.msg = "窗口不存在";
  bit_->script("/browser/update", refused);
  chooseUnderTodayRow(listed(ApiServer::bitBrowser, 1));
  // The browser's own message is shown after its name, unchanged and with its non-ASCII characters
  // intact.
  ASSERT_TRUE(waitFor([&] { return toaster_.has("error:Failed: BitBrowser: 窗口不存在"); }));
  // An update that did not happen is not followed by a restart with the old proxy.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(profileCalls(*bit_), std::vector<std::string>{"/browser/update"});
  EXPECT_TRUE(scheduled_.empty());

  // A close that fails is shown; the profile is still opened afterwards.
  bit_->clearScripts();
  sandbox::ScriptedReply dropped;
  // The connection ends without a reply, so the close fails as a network error and there is no
  // message from the browser to show.
  dropped.close = true;
  bit_->script("/browser/close", dropped);
  sandbox::ScriptedReply notJson;
  // The call itself succeeds, but its body gives no JSON object, so the user sees the parsing
  // error and not a refusal.
  notJson.body = "<html>busy</html>";
  bit_->script("/browser/open", notJson);
  chooseUnderTodayRow(listed(ApiServer::bitBrowser, 1));
  ASSERT_TRUE(waitFor([&] { return toaster_.has("error:Unknown exception"); }));
  // The pause is scheduled although the close failed, since restartProfile opens the profile
  // whatever the close reported.
  ASSERT_TRUE(waitFor([&] { return scheduled_.size() == 1; }));
  scheduled_[0].call();
  ASSERT_TRUE(waitFor([&] { return toaster_.has("error:Data parsing error!"); }));
  EXPECT_EQ(profileCalls(*bit_).back(), "/browser/open");
}

}  // namespace
}  // namespace app
