// The static view model against the sandbox service and a scripted engine API: the loads and
// their forms, the type filter and search, overlapping loads, the packages, and the take and
// binding of static IPs with every outcome.
#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "StaticStock.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/UnixTime.h"
#include "pages/home/viewModel/HomeLongProxyViewModel.h"
#include "utils/TestAlphabets.h"

namespace app {
namespace {

using testing::FakeEngineApi;
using testing::waitFor;
using Texts = std::vector<std::string>;

// Drives the home controller's own long-term proxy view model against a sandbox service and a
// scripted engine, and judges it by what the two recorded, by the observables and by the toast and
// dialog events. A test first sets the stock, the chosen type and country or a scripted reply,
// then sends a request, then waits for its traces, because replies arrive later on the event loop.
// Requests read the type and country from the shared search view model when they are sent, so
// these must be set first. Recorded requests add up during a test, so many checks compare a count
// taken before the action with one taken after it.
class LongProxyViewModelTest : public testing::HomeControllerFixture {
 protected:
  // The sign-in has to be stored before the test body runs, because a signed-out request opens the
  // login dialog instead of being sent. Type 2 is the starting choice, as type 0 would leave the
  // shown used list empty.
  LongProxyViewModelTest() {
    signedIn_ = storeSignIn();
    search().staticIpTypeIndex = 2;
  }

  HomeLongProxyViewModel& vm() { return controller().longProxyViewModel; }
  HomeSearchViewModel& search() { return controller().searchViewModel; }
  sandbox::StaticStock& stock() { return sandbox_.api().data().staticStock(); }
  std::size_t count(const std::string& path) const { return sandbox_.recordsOf(path).size(); }
  // Needs at least one recorded request for the path, since back() on an empty list is undefined.
  // Wait for or assert the count before calling it.
  sandbox::SandboxRecord last(const std::string& path) const { return sandbox_.recordsOf(path).back(); }

  // Leaves the chosen type and country changed for the rest of the test. An empty country means no
  // country filter.
  std::vector<LineModel> loadStaticList(int type, const std::string& country) {
    search().staticIpTypeIndex = type;
    search().longCountryController.set(country);
    const auto before = count("/api/v4/static_list");
    vm().getStaticListRequest();
    // The count rises when the service receives the request, which is before the reply is stored.
    // The loading flag is checked as well, or the list returned could still be the previous one.
    EXPECT_TRUE(waitFor([&] { return count("/api/v4/static_list") > before && !controller().isStaticListLoading(); }));
    return vm().staticList();
  }
  // Takes the IP at the service and loads the used list; the row of that IP.
  UsedListModel takenAtService(const std::string& ip) {
    // The take goes straight to the stock and not through the view model, so it adds no put_static
    // request and no toast that a later check would have to allow for.
    EXPECT_TRUE(std::holds_alternative<sandbox::StaticTake>(stock().take("demo", ip, 1, nowSeconds())));
    std::optional<UsedListModel> row;
    // The block receives used IPs of all types, whereas usedList holds those of the chosen type.
    // This lets a test fetch a type 1 row while type 2 is chosen.
    vm().getStaticUsedListRequest([&](const auto& all) {
      for (const auto& each : all) {
        if (each.ip == ip) row = each;
      }
    });
    EXPECT_TRUE(waitFor([&] { return row.has_value(); }));
    return row.value_or(UsedListModel{});
  }
  // Replaces a done callback the caller may have set. It returns once the outcome is known, true
  // for a binding and false for a refused take or a failed engine call. The list reloads that
  // follow a binding may still be under way then, so callers wait for those themselves.
  bool bindAndWait(const std::string& port, int source, HomeLongProxyViewModel::PortSessionOptions options) {
    std::optional<bool> bound;
    options.done = [&](bool result) { bound = result; };
    vm().setPortSession(port, source, std::move(options));
    EXPECT_TRUE(waitFor([&] { return bound.has_value(); }));
    return bound.value_or(false);
  }
  // A pair is the code and message the engine answers with, and code 0 counts as bound. nullopt
  // plays an engine that gives no answer, which the view model must handle differently from a
  // refusal.
  void scriptEngine(std::optional<std::pair<int, std::string>> answer) {
    engine_.script("/api/set_static_port", [answer](const auto&) -> std::optional<std::string> {
      if (!answer) return std::nullopt;
      return FakeEngineApi::reply(answer->first, answer->second, true);
    });
  }
  // The condition never holds, so this spends the full 300 ms running the event loop. Call it
  // before asserting that something did not happen; without the pause such a check would pass
  // before a wrong request had time to show up. The false result is expected and dropped.
  void settle() { waitFor([] { return false; }, 300); }
  bool uiShowed(const std::string& event) const {
    return std::find(ui_.events.begin(), ui_.events.end(), event) != ui_.events.end();
  }

  // Kept to compare the session id in sent forms with the one signed in, and to derive a
  // sub-account from the same login.
  LoginModel signedIn_;
};

// A missing or unreadable ping fails. Both ends count: 30 and 98 pass, 29 and 99 do not.
bool pingShown(const std::optional<std::string>& ping) {
  const auto value = parseSeconds(ping);
  return value && *value >= 30 && *value <= 98;
}

// ---- loads ----

TEST_F(LongProxyViewModelTest, InitializeLoadsEveryListAndPicksTheFirstCountryWithIpsAndItsPackage) {
  vm().initialize();
  // The pick: "United States" (the first with IPs), its "30 Days" package (the first with IPs),
  // made the active one, whose answer reloads packages and balances.
  ASSERT_TRUE(waitFor([&] { return count("/v3/user/list_static_area") == 2 && count("/v3/user/static_balance") == 2; }));
  // The list is requested twice here, and the first reply alone would already make it non-empty.
  // The loading flag tells that the newest request has been answered.
  ASSERT_TRUE(waitFor([&] { return !vm().staticList().empty() && !controller().isStaticListLoading(); }));
  EXPECT_EQ(search().longCountryController(), "United States");
  EXPECT_EQ(search().longValidityController(), "30 Days");
  EXPECT_EQ(search().longValidityBalance(), 3);
  EXPECT_EQ(last("/v2/user/set_static").formValue("user_static_id"), "201");
  ASSERT_EQ(vm().validityModels().size(), 2u);

  // The used list and the country list load beside the static list, each in its own time.
  ASSERT_TRUE(waitFor([&] {
    return count("/api/static_used") >= 1 && count("/api/country_list") >= 1 && !controller().isStaticUsedListLoading() &&
           !vm().staticCountryList().empty() && vm().staticInfo().total_balance.has_value();
  }));
  EXPECT_EQ(count("/api/static_used"), 1u);
  EXPECT_EQ(count("/api/country_list"), 1u);
  EXPECT_EQ(count("/api/v4/static_list"), 2u) << "initialize's, then the country pick's";
  EXPECT_EQ(last("/api/v4/static_list").formValue("country"), "United States");
  ASSERT_EQ(vm().staticList().size(), 6u);
  for (const auto& line : vm().staticList()) {
    EXPECT_EQ(line.country, "United States");
    EXPECT_EQ(line.isp_type.value_or(0), 2);
    EXPECT_TRUE(pingShown(line.ping)) << line.ping.value_or("none");
  }
  // The entry named ALL comes first and leaves five countries. That agrees with the list sizes
  // elsewhere: 30 lines of one type at 6 lines a country.
  const auto& countries = vm().staticCountryList();
  ASSERT_EQ(countries.size(), 6u);
  EXPECT_EQ(countries.front().country, "ALL");
  EXPECT_EQ(countries.front().code, "ALL");
  EXPECT_EQ(countries.front().name, "ALL");
  EXPECT_EQ(vm().staticInfo().total_balance.value_or(-1), 8);
  EXPECT_FALSE(controller().isStaticUsedListLoading());
  const auto area = last("/v3/user/list_static_area");
  // The keys are compared as an ordered list, so an extra, missing or moved form field fails the
  // test.
  EXPECT_EQ(testing::formKeys(area), (Texts{"session-id", "isp_type"}));
  EXPECT_EQ(area.formValue("session-id"), signedIn_.session_id.value_or("?"));
}

TEST_F(LongProxyViewModelTest, AChosenCountryStaysAndNoCountryWithIpsChoosesTheEmptyOne) {
  // With a country already chosen, the arriving packages must not replace it. The pick is also
  // what activates a package, so zero set_static requests shows that no pick took place.
  search().longCountryController.set("United Kingdom");
  vm().initialize();
  ASSERT_TRUE(waitFor([&] { return count("/v3/user/list_static_area") == 1 && !vm().staticIpAreaInfo().lists->empty(); }));
  settle();
  EXPECT_EQ(search().longCountryController(), "United Kingdom");
  EXPECT_EQ(count("/v2/user/set_static"), 0u);

  // With these four packages empty, no country has an IP left to offer. The pick then settles on
  // the empty country and still loads the static list, this time without a country filter.
  for (std::int64_t id : {201, 202, 203, 204}) stock().setPackageBalance("demo", id, 0);
  search().longCountryController.set("");
  vm().initialize();
  ASSERT_TRUE(waitFor([&] { return count("/v3/user/list_static_area") == 2; }));
  // The first initialize sent one list request, as its country stayed. The second sends its own
  // and the one of the empty pick, so 1 + 2 = 3.
  ASSERT_TRUE(waitFor([&] { return count("/api/v4/static_list") == 3; }));
  EXPECT_EQ(search().longCountryController(), "");
  EXPECT_EQ(testing::formKeys(last("/api/v4/static_list")), (Texts{"user", "isp_type"})) << "no country key";
}

// One choice of type and country with the form keys it must produce, in sending order. Type 0
// stands for no type chosen and leaves isp_type out; an empty country leaves country out.
struct FormCase {
  int type;
  std::string country;
  Texts keys;
};

TEST_F(LongProxyViewModelTest, TheStaticListSendsTypeAndCountryOnlyWhenChosen) {
  const std::vector<FormCase> cases = {
      {0, "", {"user"}},
      {0, "US", {"user", "country"}},
      {1, "", {"user", "isp_type"}},
      {1, "US", {"user", "isp_type", "country"}},
      {3, "", {"user", "isp_type"}},
      {3, "US", {"user", "isp_type", "country"}},
  };
  for (const auto& c : cases) {
    const auto lines = loadStaticList(c.type, c.country);
    const auto sent = last("/api/v4/static_list");
    EXPECT_EQ(testing::formKeys(sent), c.keys) << c.type << "/" << c.country;
    // The user name travels encrypted, so the test decrypts the field before comparing it.
    EXPECT_EQ(CryptoUtils::brindleDecrypto(sent.formValue("user")), "demo");
    if (c.type > 0) {
      EXPECT_EQ(sent.formValue("isp_type"), std::to_string(c.type));
    }
    // The stock holds 6 lines for each pairing of three types and five countries. One type in one
    // country gives 6, one type everywhere 5 x 6 = 30, one country in all types 3 x 6 = 18, and no
    // filter 3 x 30 = 90.
    EXPECT_EQ(lines.size(), c.type == 0 ? (c.country.empty() ? 90u : 18u) : (c.country.empty() ? 30u : 6u));
  }
}

TEST_F(LongProxyViewModelTest, SignedOutEveryRequestButTheChangeListOpensTheLoginDialogAndSendsNothing) {
  // The sign-in flag alone is cleared while the stored login stays. The requests must therefore go
  // by the flag and not by whether a session id is at hand.
  config().saveIsLogin(false);
  const std::vector<std::pair<std::string, std::function<void()>>> requests = {
      {"/api/v4/static_list", [&] { vm().getStaticListRequest(); }},
      {"/api/static_used", [&] { vm().getStaticUsedListRequest(); }},
      {"/api/country_list", [&] { vm().getStaticCountryListRequest(); }},
      {"/v3/user/static_balance", [&] { vm().getStaticBalanceRequest(); }},
      {"/v3/user/list_static_area", [&] { vm().getStaticIpInfoRequest(2, {}); }},
      {"/v2/user/set_static", [&] { vm().userSetStaticRequest(201); }},
      {"/api/del_static_used", [&] { vm().delStaticUsedRequest(1001); }},
      {"/api/static_renew", [&] { vm().staticRenewRequest("1001", "201", {}); }},
      {"/api/v3/put_static", [&] { vm().putStaticRequest(2, "100.64.88.7", 1); }},
      {"/api/set_account", [&] { vm().setAccountRequest("a", 1001, "b", ""); }},
      {"/api/change_static", [&] { vm().staticChangeRequest("1001", "sn", "offline", {}, {}); }},
  };
  for (const auto& [path, send] : requests) {
    // Clearing the events for each request makes the comparison exact: one login dialog and
    // nothing else, no toast beside it.
    ui_.events.clear();
    send();
    EXPECT_EQ(ui_.events, Texts{"login"}) << path;
  }
  // The change list needs no sign-in and uses the same path as the static list. That is why the
  // loop below expects one request for that path and none for the others.
  vm().getChangeStaticListRequest("");
  ASSERT_TRUE(waitFor([&] { return !vm().changeIpList().empty(); }));
  settle();
  for (const auto& [path, send] : requests) {
    EXPECT_EQ(count(path), path == "/api/v4/static_list" ? 1u : 0u) << path;
  }
  EXPECT_TRUE(testing::formKeys(last("/api/v4/static_list")).empty()) << "the change list's, without a user";
}

TEST_F(LongProxyViewModelTest, ASubAccountSendsNeitherPcRequestAndPicksNoCountry) {
  auto child = signedIn_;
  // The balance and package requests are not sent for a sub-account. With no packages arriving
  // there is nothing to pick a country from, so the choice stays empty.
  child.is_child = 1;
  config().saveLoginModel(child);
  vm().initialize();
  ASSERT_TRUE(waitFor([&] { return count("/api/country_list") == 1 && !vm().staticCountryList().empty(); }));
  settle();
  EXPECT_EQ(count("/v3/user/static_balance"), 0u);
  EXPECT_EQ(count("/v3/user/list_static_area"), 0u);
  EXPECT_EQ(search().longCountryController(), "");
  EXPECT_FALSE(vm().staticInfo().total_balance.has_value());
}

// ---- the used list ----

TEST_F(LongProxyViewModelTest, TheUsedListShowsTheChosenTypeAndSearchesIpOrCountryWithoutCase) {
  // US single 100.64.88.1-6, US dual 7-12, GB dual 25-30, in the stand-in's catalogue.
  for (const char* ip : {"100.64.88.1", "100.64.88.7", "100.64.88.25"}) {
    ASSERT_TRUE(std::holds_alternative<sandbox::StaticTake>(stock().take("demo", ip, 1, nowSeconds()))) << ip;
  }
  // A stale search text and a set sort column are planted so that the reply can be seen to clear
  // both. Without them the two checks further down would pass on the initial values.
  vm().usedSearchController.set("left over");
  vm().longUsedListSortViewModel.column(1).ascending.set(true);
  std::vector<UsedListModel> delivered;
  vm().getStaticUsedListRequest([&](const auto& all) { delivered = all; });
  ASSERT_TRUE(waitFor([&] { return delivered.size() == 3; }));
  EXPECT_EQ(vm().allUsedList.size(), 3u);
  EXPECT_EQ(vm().usedSearchController(), "") << "a reply empties the search";
  EXPECT_FALSE(vm().longUsedListSortViewModel.column(1).ascending()) << "and clears the sort";
  for (const auto& row : vm().allUsedList) EXPECT_TRUE(pingShown(row.ping));

  const std::vector<std::pair<std::string, Texts>> searches = {
      {"", {"100.64.88.7", "100.64.88.25"}},
      {"88.2", {"100.64.88.25"}},
      {"KINGDOM", {"100.64.88.25"}},
      {"united", {"100.64.88.7", "100.64.88.25"}},
      {"100.64.88.1", {}},  // a single-ISP IP is not of the chosen type
      {"Atlantis", {}},
  };
  for (const auto& [text, expected] : searches) {
    vm().usedSearchController.set(text);
    vm().searchUsedList();
    Texts shown;
    for (const auto& row : vm().usedList()) shown.push_back(row.ip);
    EXPECT_EQ(shown, expected) << text;
  }
  // Type 0 means different things to the two lists: the static list request drops its type filter
  // and gets everything, while the used list shows no row.
  search().staticIpTypeIndex = 0;
  vm().usedSearchController.set("");
  vm().searchUsedList();
  EXPECT_TRUE(vm().usedList().empty()) << "no type chosen shows no used IP";
}

TEST_F(LongProxyViewModelTest, TheUsedListSearchIgnoresCaseInEveryAlphabet) {
  UsedListModel row;
  row.ip = "100.64.88.7";
  row.isp_type = 2;
  for (const auto& search : testing::alphabetSearches()) {
    row.country = search.stored;
    // The search filters allUsedList into usedList without asking the service, so a row can be put
    // there by hand and no load is needed.
    vm().allUsedList = {row};
    vm().usedSearchController.set(search.typed);
    vm().searchUsedList();
    EXPECT_EQ(vm().usedList().size(), search.found ? 1u : 0u)
        << search.alphabet << ": " << search.typed << " in " << search.stored;
  }
}

// ---- overlapping loads ----

TEST_F(LongProxyViewModelTest, OverlappingLoadsEndWithTheNewestRequestsReply) {
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(700);
  // Just the first reply of each path is held back for 700 ms. The second request on the same path
  // is answered at once, which makes the older reply arrive last.
  slow.times = 1;
  sandbox_.api().script("/api/v4/static_list", slow);
  sandbox_.api().script("/api/static_used", slow);
  sandbox_.api().script("/v3/user/list_static_area", slow);

  search().longCountryController.set("Japan");
  vm().getStaticListRequest();
  bool olderBlockRan = false, newerBlockRan = false;
  // The flag is set only if the older reply holds no used IP, which shows that it was made before
  // the take below. The block must run even though a newer load has replaced its list.
  vm().getStaticUsedListRequest([&](const auto& all) { olderBlockRan = all.empty(); });
  bool olderInfo = false, newerInfo = false;
  vm().getStaticIpInfoRequest(1, [&](const auto&) { olderInfo = true; });
  // The older requests must have reached the service before the IP is taken. Otherwise their reply
  // could already contain it, and the old and new lists would look the same.
  ASSERT_TRUE(waitFor([&] { return count("/api/v4/static_list") == 1 && count("/api/static_used") == 1; }));

  ASSERT_TRUE(std::holds_alternative<sandbox::StaticTake>(stock().take("demo", "100.64.88.7", 1, nowSeconds())));
  search().longCountryController.set("Germany");
  vm().getStaticListRequest();
  vm().getStaticUsedListRequest([&](const auto& all) { newerBlockRan = all.size() == 1; });
  vm().getStaticIpInfoRequest(2, [&](const auto&) { newerInfo = true; });
  ASSERT_TRUE(waitFor([&] { return olderBlockRan && newerBlockRan && olderInfo == false && newerInfo; }));
  ASSERT_TRUE(waitFor([&] { return count("/api/v4/static_list") == 2; }));
  // 900 ms outlasts the 700 ms delay, so the late replies have had their chance to overwrite the
  // newer data before the checks that follow.
  waitFor([] { return false; }, 900);  // the older replies arrive now

  ASSERT_FALSE(vm().staticList().empty());
  for (const auto& line : vm().staticList()) EXPECT_EQ(line.country, "Germany");
  EXPECT_EQ(vm().allUsedList.size(), 1u) << "the older reply, sent before the take, is not stored";
  EXPECT_FALSE(olderInfo) << "an older type's packages pick no country";
  EXPECT_EQ(vm().staticIpAreaInfo().lists->front().country, "United States");
  EXPECT_FALSE(controller().isStaticListLoading());
  EXPECT_FALSE(controller().isStaticUsedListLoading());
}

// ---- packages ----

TEST_F(LongProxyViewModelTest, PackageRequestsReloadWhatTheyChange) {
  // The active package: the packages and balances are read again even after a refusal.
  sandbox::ScriptedReply refused;
  // A refusal must still trigger both reloads, and without a toast: setting the active package is
  // a step the user did not ask for by name.
  refused.code = 1;
  refused.msg = "Package does not exist";
  refused.times = 1;
  sandbox_.api().script("/v2/user/set_static", refused);
  vm().userSetStaticRequest(999);
  ASSERT_TRUE(waitFor([&] { return count("/v3/user/list_static_area") == 1 && count("/v3/user/static_balance") == 1; }));
  EXPECT_EQ(testing::formKeys(last("/v2/user/set_static")), Texts{"user_static_id"});
  EXPECT_EQ(std::count(ui_.events.begin(), ui_.events.end(), "toast:Package does not exist"), 0) << "silent";

  const auto used = takenAtService("100.64.88.8");
  const auto usedLoads = count("/api/static_used");
  vm().delStaticUsedRequest(used.id);
  ASSERT_TRUE(waitFor([&] { return count("/api/static_used") == usedLoads + 1 && vm().allUsedList.empty(); }));
  const auto deleted = last("/api/del_static_used");
  EXPECT_EQ(testing::formKeys(deleted), (Texts{"id", "user"}));
  EXPECT_EQ(deleted.formValue("id"), std::to_string(used.id));

  // Change candidates: the old ones stay until the reply; no user, no country when empty.
  vm().changeIpList.set({LineModel{}});
  vm().getChangeStaticListRequest("");
  EXPECT_EQ(vm().changeIpList().size(), 1u);
  ASSERT_TRUE(waitFor([&] { return vm().changeIpList().size() == 90; }));
  EXPECT_TRUE(testing::formKeys(last("/api/v4/static_list")).empty());
  vm().getChangeStaticListRequest("Japan");
  ASSERT_TRUE(waitFor([&] { return vm().changeIpList().size() == 18; }));
  EXPECT_EQ(testing::formKeys(last("/api/v4/static_list")), Texts{"country"});
}

TEST_F(LongProxyViewModelTest, TheAvailableCountIsThePackageOfTheChosenCountryOnly) {
  vm().getStaticIpInfoRequest(2, {});
  ASSERT_TRUE(waitFor([&] { return vm().staticIpAreaInfo().lists.has_value(); }));
  // The cases run in this order on one view model, and a balance of 3 is followed by 0. A count
  // left over from the previous choice would therefore be noticed.
  const std::vector<std::tuple<std::string, std::string, int>> cases = {
      {"United States", "30 Days", 3},
      {"United States", "90 Days", 0},
      {"United Kingdom", "30 Days", 1},
      {"United Kingdom", "90 Days", 0},  // a package of another country only
      {"Atlantis", "30 Days", 0},
      {"united states", "30 Days", 0},  // countries compare exactly
  };
  for (const auto& [country, package, balance] : cases) {
    search().longCountryController.set(country);
    search().longValidityController.set(package);
    vm().setLongValidityBalance();
    EXPECT_EQ(search().longValidityBalance(), balance) << country << "/" << package;
  }
  search().longCountryController.set("United Kingdom");
  EXPECT_EQ(vm().getValidityModels().size(), 1u);
  EXPECT_EQ(vm().validityModels().size(), 1u);
}

// ---- binding ----

enum class Take { ok, refused, transport };
// What the scripted engine does: bound answers code 0, refused answers code -1 with a message, and
// unreachable gives no answer.
enum class Engine { bound, refused, unreachable };

// One pairing of a take outcome and an engine outcome with the effects it must have. recorded asks
// for a type 4 record on the port, and errorLogged for one entry in the service's error log. A
// toast of just "error:" accepts any text after that prefix.
struct OutcomeCase {
  const char* name;
  Take take;
  Engine engine;
  std::string toast;  // a toast of the overlay, or "ui:" + the reply envelope's toast
  bool recorded;
  bool errorLogged;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures. It has
// to stay in the namespace of OutcomeCase to be found.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class TakeAndEngineTest : public LongProxyViewModelTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TakeAndEngineTest, ShowsRecordsAndLogsAsTheOutcomesCallFor) {
  const auto& c = GetParam();
  const auto line = loadStaticList(2, "United States").front();
  const std::string ip = CryptoUtils::brindleDecrypto(line.ip);
  // With these two packages empty the stock itself refuses the take for lack of balance, so the
  // refusal needs no scripted reply.
  if (c.take == Take::refused) {
    for (std::int64_t id : {201, 202}) stock().setPackageBalance("demo", id, 0);
  }
  if (c.take == Take::transport) {
    sandbox::ScriptedReply closed;
    closed.close = true;
    sandbox_.api().script("/api/v3/put_static", closed);
  }
  // The engine is scripted even for takes that fail. A call made by mistake would then be answered
  // and recorded, and the check for no engine calls would catch it.
  if (c.engine == Engine::bound) scriptEngine(std::pair{0, "OK"});
  if (c.engine == Engine::refused) scriptEngine(std::pair{-1, "newProxy failed"});
  if (c.engine == Engine::unreachable) scriptEngine(std::nullopt);
  engine_.script("/api/del_port_session", [](const auto&) { return FakeEngineApi::reply(0, "OK", false); });
  // The port records have to be loaded first, so that port 30003 has an entry of type 0 that a
  // failed binding must leave unchanged.
  controller().portForwards().load();
  const auto listLoads = count("/api/v4/static_list");

  const bool bound = bindAndWait("30003", 1, {.isLoading = true, .lineModel = line});
  EXPECT_EQ(bound, c.take == Take::ok && c.engine == Engine::bound);
  // Qt sends a request again once when its connection closes without an answer.
  ASSERT_GE(count("/api/v3/put_static"), 1u);
  const bool taken = c.take == Take::ok;
  EXPECT_EQ(engine_.callsTo("/api/set_static_port").empty(), !taken) << "a refused take binds nothing";
  // The prefix names the place to look. "ui:Unknown exception" loses its first 3 characters and is
  // searched as "toast:Unknown exception" among the dialog events; other texts are searched in the
  // overlay's toaster.
  if (c.toast.rfind("ui:", 0) == 0) {
    EXPECT_NE(std::find(ui_.events.begin(), ui_.events.end(), "toast:" + c.toast.substr(3)), ui_.events.end())
        << c.toast;
  } else if (c.toast == "error:") {
    EXPECT_TRUE(std::any_of(toaster_.events.begin(), toaster_.events.end(),
                            [](const auto& e) { return e.rfind("error:", 0) == 0; }));
  } else {
    EXPECT_TRUE(toaster_.has(c.toast)) << c.toast;
  }
  if (!bound) {
    EXPECT_FALSE(toaster_.has("success:Extract Ip Success"));
  }
  // The busy overlay comes before any other toast and must be dismissed whatever the outcome, or
  // it would stay over the page after a failure.
  EXPECT_EQ(toaster_.events.front(), "loading");
  EXPECT_NE(std::find(toaster_.events.begin(), toaster_.events.end(), "dismiss"), toaster_.events.end());

  const auto record = controller().portForwards().entry("30003");
  ASSERT_TRUE(record);
  // 4 marks a binding from the static list, and 0 is the free port as it was loaded.
  EXPECT_EQ(record->type.value_or(-1), c.recorded ? 4 : 0);
  if (c.recorded) {
    EXPECT_EQ(record->bindIP.value_or(""), ip);
    EXPECT_FALSE(record->bindTime);
    ASSERT_TRUE(record->lineModel);
    // The recorded line carries an expiry 30 days ahead: 30 x 86400 = 2,592,000 seconds from now.
    // The margin of 60 seconds covers the time the test itself takes.
    const auto expiry = record->lineModel->expireTime.value_or(0);
    EXPECT_NEAR(static_cast<double>(expiry), static_cast<double>(nowSeconds() + 30 * 86400), 60.0);
    // These reloads start after the binding is reported, so they are waited for here. Comparing
    // with listLoads + 1 leaves out the request that fetched the line at the start.
    ASSERT_TRUE(waitFor([&] { return count("/api/v4/static_list") == listLoads + 1 && count("/api/static_used") == 1; }));
    ASSERT_TRUE(waitFor([&] { return count("/v3/user/list_static_area") == 1 && count("/v3/user/static_balance") == 1; }));
    ASSERT_TRUE(waitFor([&] {
      const auto ops = sandbox_.recordsOf("/log/operate");
      return std::any_of(ops.begin(), ops.end(), [](const auto& r) { return r.formValue("operate") == "extract_ip_success"; });
    }));
  }
  if (c.errorLogged) {
    ASSERT_TRUE(waitFor([&] { return count("/log/error") == 1; }));
    // The error log must carry enough to trace the failure, namely port, area and IP, but neither
    // the session id nor a field named after it.
    const std::string param = last("/log/error").formValue("param");
    EXPECT_EQ(param.find("session"), std::string::npos) << param;
    EXPECT_EQ(param.find(signedIn_.session_id.value_or("?")), std::string::npos) << param;
    EXPECT_NE(param.find("\"port\":\"30003\""), std::string::npos) << param;
    EXPECT_NE(param.find("\"area\":\"UnitedStates\""), std::string::npos) << param;
    EXPECT_NE(param.find("\"ip\":\"" + ip + "\""), std::string::npos) << param;
  } else {
    settle();
    EXPECT_EQ(count("/log/error"), 0u);
  }
  // The engine may still bind an IP whose answer never came: the port is freed there too. An
  // IP that failed its check replaced nothing there.
  if (c.take == Take::ok && c.engine == Engine::unreachable) {
    EXPECT_TRUE(waitFor([&] { return engine_.callsTo("/api/del_port_session").size() == 1; }));
  } else {
    EXPECT_TRUE(engine_.callsTo("/api/del_port_session").empty());
  }
}

const char* const kNoBalance = "ui:Insufficient static IP balance, please recharge";

// The table is the full product of three take and three engine outcomes. The rows of a refused or
// lost take expect the same whatever the engine would do, because it is never asked. An error is
// logged only where the take succeeded and the engine then failed. GoogleTest needs the names to
// be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TakeAndEngineTest,
    ::testing::Values(
        OutcomeCase{"TakenAndBound", Take::ok, Engine::bound, "success:Extract Ip Success", true, false},
        OutcomeCase{"TakenCheckFailed", Take::ok, Engine::refused, "info:newProxy failed", false, true},
        OutcomeCase{"TakenEngineUnreachable", Take::ok, Engine::unreachable, "error:", false, true},
        OutcomeCase{"RefusedBeforeBound", Take::refused, Engine::bound, kNoBalance, false, false},
        OutcomeCase{"RefusedBeforeCheckFailed", Take::refused, Engine::refused, kNoBalance, false, false},
        OutcomeCase{"RefusedBeforeUnreachable", Take::refused, Engine::unreachable, kNoBalance, false, false},
        OutcomeCase{"TakeLostBeforeBound", Take::transport, Engine::bound, "ui:Unknown exception", false, false},
        OutcomeCase{"TakeLostBeforeCheckFailed", Take::transport, Engine::refused, "ui:Unknown exception", false, false},
        OutcomeCase{"TakeLostBeforeUnreachable", Take::transport, Engine::unreachable, "ui:Unknown exception", false,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongProxyViewModelTest, TheEngineGetsTheSignInSessionAndTheAreaWithoutBlanks) {
  scriptEngine(std::pair{0, "OK"});
  auto line = loadStaticList(1, "United States").front();
  ASSERT_TRUE(bindAndWait("30004", 1, {.lineModel = line}));
  const auto take = last("/api/v3/put_static");
  EXPECT_EQ(testing::formKeys(take), (Texts{"user", "ip", "use_type", "isp_type"}));
  EXPECT_EQ(take.formValue("ip"), CryptoUtils::brindleDecrypto(line.ip));
  EXPECT_EQ(take.formValue("use_type"), "1");
  EXPECT_EQ(take.formValue("isp_type"), "1");
  const auto call = engine_.callsTo("/api/set_static_port").back();
  EXPECT_EQ(call.formKeys(), (Texts{"user_session", "session_id", "port", "area", "ip", "forward", "sync"}));
  // Despite its key, user_session holds the encrypted user name; the session id goes in a field of
  // its own.
  EXPECT_EQ(CryptoUtils::brindleDecrypto(call.formValue("user_session")), "demo");
  EXPECT_EQ(call.formValue("session_id"), signedIn_.session_id.value_or("?")) << "the sign-in session, not the device";
  EXPECT_EQ(call.formValue("port"), "30004");
  EXPECT_EQ(call.formValue("area"), "UnitedStates");
  EXPECT_EQ(call.formValue("ip"), CryptoUtils::brindleDecrypto(line.ip));
  EXPECT_EQ(call.formValue("forward"), line.forward);
  EXPECT_EQ(call.formValue("sync"), "1");
  // The engine call carries its own token header, and the service's session-id header must not be
  // sent along with it.
  EXPECT_EQ(call.headers.count("x-quenby-token"), 1u);
  EXPECT_EQ(call.headers.count("session-id"), 0u);
  EXPECT_FALSE(toaster_.has("success:Extract Ip Success")) << "without the busy overlay no toast";

  // A line without a type is taken as dual ISP.
  line = loadStaticList(2, "United Kingdom").front();
  line.isp_type.reset();
  ASSERT_TRUE(bindAndWait("30005", 1, {.lineModel = line}));
  EXPECT_EQ(last("/api/v3/put_static").formValue("isp_type"), "2");
}

TEST(StaticPortBindingFormTest, TheAreaIsTheCountryWithEveryBlankRemoved) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"United States", "UnitedStates"}, {"Hong Kong", "HongKong"}, {" New\tZealand \n", "NewZealand"},
      {"Japan", "Japan"},                {"", ""},
  };
  for (const auto& [country, area] : cases) {
    UsedListModel used;
    used.country = country;
    EXPECT_EQ(StaticPortBindingForm::build("1", 2, std::nullopt, used, "demo", "s").area, area) << country;
  }
  // With neither a line nor a used IP the form is still built: area and IP stay empty and the type
  // falls back to 2.
  const auto none = StaticPortBindingForm::build("1", 1, std::nullopt, std::nullopt, "", "");
  EXPECT_EQ(none.area, "");
  EXPECT_EQ(none.ip, "");
  EXPECT_EQ(none.ispType, 2);
}

TEST_F(LongProxyViewModelTest, AUsedIpIsTakenAgainAsDualIspAndRecordedAsTypeFive) {
  scriptEngine(std::pair{0, "OK"});
  const auto used = takenAtService("100.64.88.2");  // a single-ISP IP
  ASSERT_EQ(used.isp_type, 1);
  controller().portForwards().load();
  int redraws = 0;
  // The watcher is added after the used list has loaded, so that load is not counted and the one
  // redraw belongs to the binding.
  vm().usedList.watch([&](const auto&) { ++redraws; });
  ASSERT_TRUE(bindAndWait("30006", 2, {.isLoading = true, .usedListModel = used}));
  // The row is of type 1, yet a take from the used list always sends isp_type 2 here. use_type 2
  // tells the service which list the IP came from.
  const auto take = last("/api/v3/put_static");
  EXPECT_EQ(take.formValue("use_type"), "2");
  EXPECT_EQ(take.formValue("isp_type"), "2");
  EXPECT_EQ(engine_.callsTo("/api/set_static_port").back().formValue("ip"), "100.64.88.2");
  EXPECT_TRUE(toaster_.has("success:Extract Ip Success"));
  const auto record = controller().portForwards().entry("30006");
  EXPECT_EQ(record->type.value_or(-1), 5);
  EXPECT_EQ(record->bindIP.value_or(""), "100.64.88.2");
  ASSERT_TRUE(record->usedListModel);
  EXPECT_EQ(record->usedListModel->id, used.id);
  EXPECT_EQ(redraws, 1) << "the used list redraws with its ports";
}

TEST_F(LongProxyViewModelTest, RestoringSeveralStaticListIpsReloadsTheListsOnce) {
  scriptEngine(std::pair{0, "OK"});
  const auto lines = loadStaticList(2, "United States");
  std::vector<PortForwardModel> records;
  // Three static-list records on ports 30010 to 30012 and one used-list record on 30013 give four
  // engine calls. The static-list ones would cause three rounds of reloads if each binding
  // reloaded by itself.
  for (int i = 0; i < 3; ++i) {
    PortForwardModel record;
    record.type = 4, record.port = std::to_string(30010 + i), record.lineModel = lines[i];
    records.push_back(record);
  }
  PortForwardModel used;
  used.type = 5, used.port = "30013", used.usedListModel = UsedListModel{};
  used.usedListModel->ip = "100.64.88.9", used.usedListModel->country = "United States";
  used.usedListModel->forward = lines[0].forward;
  records.push_back(used);
  const auto listLoads = count("/api/v4/static_list");
  vm().restoreBindings(records);
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/set_static_port").size() == 4; }));
  ASSERT_TRUE(waitFor([&] { return count("/v3/user/static_balance") == 1; }));
  // A second round of reloads could still follow the first, so the test pauses before it checks
  // that the counts stopped at one.
  settle();
  EXPECT_EQ(count("/api/v4/static_list"), listLoads + 1);
  EXPECT_EQ(count("/api/static_used"), 1u);
  EXPECT_EQ(count("/v3/user/list_static_area"), 1u);
  EXPECT_EQ(count("/v3/user/static_balance"), 1u);
  EXPECT_EQ(count("/api/v3/put_static"), 0u) << "a restore takes nothing";
  EXPECT_TRUE(toaster_.events.empty()) << "and shows nothing";
}

TEST_F(LongProxyViewModelTest, ARestoreTheEngineRefusesStaysQuietAndKeepsItsRecord) {
  scriptEngine(std::pair{-1, "newProxy failed"});
  const auto line = loadStaticList(2, "United States").front();
  controller().portForwards().load();
  controller().portForwards().bind({4, "30020", CryptoUtils::brindleDecrypto(line.ip), std::nullopt, "LA", line, {}, {}, {}});
  PortForwardModel record = *controller().portForwards().entry("30020");
  vm().restoreBindings({record});
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/set_static_port").size() == 1; }));
  settle();
  // The same refusal during a binding by the user shows a toast and writes an error log. A restore
  // runs unasked, so it does neither, and the record keeps type 4 and its place for a later
  // restore.
  EXPECT_TRUE(toaster_.events.empty());
  EXPECT_EQ(count("/log/error"), 0u);
  EXPECT_TRUE(engine_.callsTo("/api/del_port_session").empty());
  EXPECT_EQ(controller().portForwards().entry("30020")->type.value_or(-1), 4);
}

// ---- edit and delete of a used IP ----

TEST_F(LongProxyViewModelTest, AnEditSendsThePlainCredentialsWithoutTheUserAndReloadsOnceTaken) {
  const UsedListModel row = takenAtService(stock().freeLines(2, "United States").front().ip);
  int edited = 0;
  const auto loads = count("/api/static_used");
  // The blanks around the account name and inside the password must reach the service unchanged.
  // The empty remark is still sent as a key.
  vm().setAccountRequest(" shop ", row.id, "p@ss word", "", [&] { ++edited; });
  ASSERT_TRUE(waitFor([&] { return edited == 1; }));
  const auto sent = last("/api/set_account");
  EXPECT_EQ(testing::formKeys(sent), (Texts{"id", "account", "password", "remark"}));
  EXPECT_EQ(sent.formValue("account"), " shop ");
  EXPECT_EQ(sent.formValue("password"), "p@ss word");
  EXPECT_TRUE(toaster_.has("success:编辑成功"));
  EXPECT_TRUE(waitFor([&] { return count("/api/static_used") > loads; }));
  EXPECT_EQ(stock().used("demo").front().password, "p@ss word");

  // Refused: the wrapper's toast, nothing reloaded, the caller's step not run.
  vm().setAccountRequest("", row.id, "", "", [&] { ++edited; });
  ASSERT_TRUE(waitFor([&] { return uiShowed("toast:Username and password cannot be empty"); }));
  settle();
  EXPECT_EQ(edited, 1);
}

TEST_F(LongProxyViewModelTest, ADeletedUsedIpFreesItsPortOnceTheServiceDeletedIt) {
  const UsedListModel row = takenAtService(stock().freeLines(2, "United States").front().ip);
  ASSERT_TRUE(waitFor([&] { return !vm().allUsedList.empty(); }));
  PortBinding binding;
  // The delete is given the row's id, while the port record knows the IP. The binding therefore
  // has to carry the same IP as the loaded row for its port to be found.
  binding.type = 5, binding.port = "30021", binding.bindIP = row.ip;
  controller().portForwards().bind(binding);
  engine_.script("/api/del_port_session", [](const auto&) -> std::optional<std::string> {
    return FakeEngineApi::reply(0, "OK", true);
  });

  sandbox::ScriptedReply refused;
  // One refusal is scripted, so the first delete fails and the second reaches the stock. This
  // shows in one test that the port is freed after a successful delete and not merely after a
  // reply.
  refused.code = 1, refused.msg = "IP does not exist", refused.times = 1;
  sandbox_.api().script("/api/del_static_used", refused);
  vm().delStaticUsedRequest(row.id);
  ASSERT_TRUE(waitFor([&] { return uiShowed("toast:IP does not exist"); }));
  settle();
  EXPECT_TRUE(engine_.callsTo("/api/del_port_session").empty()) << "a refused delete frees nothing";

  vm().delStaticUsedRequest(row.id);
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/del_port_session").size() == 1; }));
  EXPECT_NE(engine_.callsTo("/api/del_port_session").front().body.find("port=30021"), std::string::npos);
  // The record returns to type 0 only after the engine's answer has come back, which is later than
  // the call counted above, so it needs its own wait.
  EXPECT_TRUE(waitFor([&] { return controller().portForwards().entry("30021")->type.value_or(-1) == 0; }));
  EXPECT_TRUE(stock().used("demo").empty());
}

// ---- the home controller's static hooks ----

TEST_F(LongProxyViewModelTest, TheControllerRedrawsTheUsedListEveryTwoSecondsOnceConfigured) {
  controller().onInit();
  EXPECT_TRUE(controller().staticUsedTimer().isActive());
  // The interval is one hour in milliseconds: 3600 x 1000. This timer runs right after onInit,
  // whereas the redraw timer starts later and has to be waited for.
  EXPECT_EQ(controller().staticUsedTimer().intervalMs(), 3600 * 1000);
  ASSERT_TRUE(waitFor([&] { return controller().staticRedrawTimer().isActive(); }));
  EXPECT_EQ(controller().staticRedrawTimer().intervalMs(), 2000);
  int redraws = 0;
  vm().usedList.watch([&](const auto&) { ++redraws; });
  // The wait of 3000 ms is longer than the 2000 ms interval, so at least one tick falls inside it.
  EXPECT_TRUE(waitFor([&] { return redraws >= 1; }, 3000));
}

}  // namespace
}  // namespace app
