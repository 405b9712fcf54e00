// The ISP pages' tables on the home controller against the stand-in service: line batches for
// the filter, the today list's ages, searches and delete dialogs, and the favourites.
#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "LineJson.h"
#include "TranslationMgr.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/TodayListDialogs.h"
#include "utils/TestAlphabets.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

using testing::waitFor;
using Texts = std::vector<std::string>;

// Stands in for the dialogs and shows nothing. It keeps every confirmation card, but only the
// newest OK step, so a test plays the user's click by calling ok() itself.
struct RecordingTodayDialogs : TodayListDialogs {
  std::vector<DeleteTodayListConfirmation> confirmations;
  std::function<void()> ok;
  Texts emptyMessages;
  void showDeleteTodayListAlert(const DeleteTodayListConfirmation& confirmation, std::function<void()> okStep) override {
    confirmations.push_back(confirmation);
    // Each card overwrites the step of the one before. After two cards, ok() runs the second
    // card's delete, and the first card's can no longer be reached.
    ok = std::move(okStep);
  }
  void showDeleteTodayListEmptyAlert(const std::string& title, const std::string& message) override {
    // Title and message are joined with a bar so that one string comparison checks both.
    emptyMessages.push_back(title + "|" + message);
  }
};

// Adds the today dialogs, scripted replies and row builders to the shared home fixture. Replies
// are scripted before the request that should take them.
class HomeListOperationsTest : public testing::HomeControllerFixture {
 protected:
  // Members are constructed before the constructor body runs, so dialogs_ exists when it is
  // registered. It also goes before the base fixture's members do, so nothing may call the dialogs
  // during the base's teardown.
  HomeListOperationsTest() { registry_.put<TodayListDialogs>(testing::borrowed<TodayListDialogs>(dialogs_)); }

  // n lines of the catalogue as the service sends them.
  boost::json::array catalogueLines(std::size_t n, std::size_t from = 0) {
    boost::json::array lines;
    const auto& all = sandbox_.api().data().catalog().lines();
    // No bounds check: from + n must stay within the catalogue. The furthest use in these tests is
    // 40 lines from 300, so the catalogue needs at least 340 lines.
    for (std::size_t i = from; i < from + n; ++i) {
      lines.push_back(sandbox::lineJson(all[i], sandbox_.api().data().cipher(), sandbox_.api().data().forwardAddress()));
    }
    return lines;
  }
  // Scripts the answer to one line request only. Once it is used up, the next request gets the
  // service's own catalogue answer, which the overlap test relies on to tell the two replies apart
  // by their sizes.
  void scriptLines(boost::json::array lines, std::chrono::milliseconds delay = {}) {
    sandbox::ScriptedReply reply;
    reply.code = 0;
    reply.data = std::move(lines);
    reply.delay = delay;
    reply.times = 1;
    sandbox_.api().script("/api/v2/get_line_list", reply);
  }
  // Counts from the start of the test and is never reset, so the expected numbers below grow with
  // each request sent, first batches and next batches alike.
  std::size_t lineRequests() const { return sandbox_.recordsOf("/api/v2/get_line_list").size(); }
  bool idle() const { return !controller_->isLineListLoading(); }

  // boundAgo is an age in seconds counted back from now_: 100 gives a bind_time of "1799999900",
  // sent as text. The age comes out right only if the test has first set the controller's clock to
  // now_. sn, server, ip and forward are ciphered and the rest is plain; with no cate the key is
  // left out altogether.
  boost::json::object todayRow(const std::string& ip, std::int64_t boundAgo, const std::string& online = "1",
                               std::optional<std::string> cate = std::string("isp"), const std::string& country = "US") {
    const auto& first = sandbox_.api().data().catalog().lines().front();
    boost::json::object row{{"sn", brindle(first.sn)},     {"server", brindle(first.server)},
                            {"ip", brindle(ip)},           {"bind_time", std::to_string(now_ - boundAgo)},
                            {"country", country},          {"code", "us"},
                            {"state", "Texas"},            {"city", "Austin"},
                            {"area", ""},                  {"isp", "AT&T"},
                            {"postal", "73301"},           {"online", online},
                            {"forward", brindle(sandbox_.api().data().forwardAddress())}};
    if (cate) row["cate"] = *cate;
    return row;
  }
  void scriptToday(boost::json::array rows) {
    sandbox::ScriptedReply reply;
    reply.code = 0;
    reply.data = std::move(rows);
    reply.times = 1;
    sandbox_.api().script("/api/get_tl", reply);
  }
  // Returns void because ASSERT_TRUE can only be used in a function without a result. It sends one
  // request to /api/get_tl, which tests that count those requests must include.
  void loadToday(boost::json::array rows) {
    scriptToday(std::move(rows));
    bool loaded = false;
    controller().getTodayListRequest([&](const auto&) { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
  }

  RecordingTodayDialogs dialogs_;
  // A fixed time instead of the real clock, so that ages one second either side of a limit give
  // the same result on every run.
  std::int64_t now_ = 1'800'000'000;
};

TEST_F(HomeListOperationsTest, FirstBatchesAndNextBatchesFollowTheBatchRule) {
  struct Case {
    std::size_t first;
    std::optional<std::size_t> next;
    // The total on screen after both batches, not the size of the last one.
    std::size_t shown;
    bool noMore;
  };
  // A batch of 100 rows leaves the end open, and a shorter one closes the list. So 99 ends it at
  // once, 100 does not, 100 and then 40 ends it at 140, and 100 and then 100 stays open at 200.
  for (const auto& c : std::vector<Case>{{99, {}, 99, true}, {100, {}, 100, false}, {100, 40, 140, true}, {100, 100, 200, false}}) {
    SCOPED_TRACE(std::to_string(c.first) + (c.next ? " then " + std::to_string(*c.next) : ""));
    // Sets the arrow beforehand, since a cleared sort can only be seen if there was one to clear.
    controller().proxyListSortViewModel.columns[1].ascending.set(true);
    scriptLines(catalogueLines(c.first));
    // Empty until the callback runs, which keeps "not answered yet" apart from an answer with zero
    // rows.
    std::optional<std::size_t> handed;
    controller().getLineListRequest(false, 100, [&](const auto& rows) { handed = rows.size(); });
    ASSERT_TRUE(waitFor([&] { return handed.has_value(); }));
    EXPECT_FALSE(controller().proxyListSortViewModel.columns[1].ascending()) << "a first batch clears the sort";
    if (c.next) {
      controller().proxyListSortViewModel.columns[1].ascending.set(true);
      scriptLines(catalogueLines(*c.next, 200));
      std::optional<std::size_t> more;
      controller().loadMoreLineListRequest([&](const auto& rows) { more = rows.size(); });
      ASSERT_TRUE(waitFor([&] { return more.has_value(); }));
      // The callback gets the new batch alone, not the whole list: 40 after 100 and 40, while
      // lineList() then holds 140.
      EXPECT_EQ(*more, *c.next);
      EXPECT_TRUE(controller().proxyListSortViewModel.columns[1].ascending()) << "a next batch keeps the sort";
    }
    EXPECT_EQ(controller().lineList().size(), c.shown);
    EXPECT_EQ(controller().lineListNoMore(), c.noMore);
    for (const auto& line : controller().lineList()) {
      // The scripted lines are expected to come out with a ping from 30 to 98. A line without one
      // reads as 0, which is below the range and fails the check.
      const int ping = std::stoi(line.ping.value_or("0"));
      EXPECT_TRUE(ping >= 30 && ping <= 98) << ping;
    }
  }
  // The last case ends with a next batch, so the newest record is a next batch's request and not a
  // first one's.
  const auto next = sandbox_.recordsOf("/api/v2/get_line_list").back();
  // num is the size of one batch and not a running total: it is still 100 when 100 rows are
  // already shown.
  EXPECT_EQ(next.formValue("num"), "100");
  EXPECT_EQ(testing::formKeys(next), (Texts{"user", "pwd", "country", "state", "city", "isp", "postal", "start_ip", "end_ip", "num"}))
      << "a next batch carries no offset";
}

TEST_F(HomeListOperationsTest, TheCascadeChoicesAreWhatTheLineListAsksForAndGets) {
  // Keeps the stored sign-in so that the password sent can be compared with it further down.
  const LoginModel signedIn = storeSignIn();
  auto& filter = controller().searchViewModel;
  // The choices go from broad to narrow because each fills the next: the states must be there
  // after the country, and the cities after the state. The two asserts stop the test where a step
  // filled nothing.
  filter.getLocalJsonFile();
  filter.selectCountry("US");
  ASSERT_FALSE(filter.stateModels().empty());
  filter.selectState("Ohio");
  const auto& cities = filter.cityModels();
  ASSERT_TRUE(std::any_of(cities.begin(), cities.end(), [](const CityModel& c) { return c.code == "Columbus"; }));
  filter.selectCity("Columbus");
  filter.selectIsp("AT&T");
  bool loaded = false;
  controller().getLineListRequest(false, 100, [&](const auto&) { loaded = true; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  const auto sent = sandbox_.recordsOf("/api/v2/get_line_list").back();
  // The user name travels ciphered and must be deciphered before comparing. The password is
  // compared directly, because it goes out in the form in which it is stored.
  EXPECT_EQ(CryptoUtils::brindleDecrypto(sent.formValue("user")), "demo");
  EXPECT_EQ(sent.formValue("pwd"), signedIn.info->pwd) << "the stored password as it is stored";
  EXPECT_EQ(sent.formValue("country"), "US");
  EXPECT_EQ(sent.formValue("state"), "Ohio");
  EXPECT_EQ(sent.formValue("city"), "Columbus");
  EXPECT_EQ(sent.formValue("isp"), "AT&T");
  EXPECT_EQ(sent.formValue("postal"), "");
  EXPECT_EQ(sent.formValue("num"), "100");
  // Must hold before the loop, which would check nothing on an empty list and still pass.
  ASSERT_FALSE(controller().lineList().empty());
  for (const auto& line : controller().lineList()) {
    EXPECT_EQ(line.code, "US");
    EXPECT_EQ(line.state, "Ohio");
    EXPECT_EQ(line.city, "Columbus");
    EXPECT_EQ(line.isp, "AT&T");
  }
  EXPECT_FALSE(controller().searchIsEmpty());
}

// Line loading is open to everyone: the request goes out with user and pwd empty and still brings
// 100 lines. The account's own lists behave differently and open the login dialog instead.
TEST_F(HomeListOperationsTest, SignedOutTheLinesComeWithoutCredentials) {
  bool loaded = false;
  controller().getLineListRequest(false, 100, [&](const auto&) { loaded = true; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  const auto sent = sandbox_.recordsOf("/api/v2/get_line_list").back();
  EXPECT_EQ(sent.formValue("user"), "");
  EXPECT_EQ(sent.formValue("pwd"), "");
  EXPECT_EQ(controller().lineList().size(), 100u);
  EXPECT_TRUE(controller().searchIsEmpty());
}

TEST_F(HomeListOperationsTest, OfOverlappingLoadsTheNewestWins) {
  // A slow reload is overtaken by a newer one (a timer tick during a search).
  scriptLines(catalogueLines(5), std::chrono::milliseconds(600));
  controller().getLineListRequest();
  // The slow reply serves one request only. Waiting until the first request is recorded makes sure
  // that it takes the slow reply, and that the second gets the normal 100 lines.
  ASSERT_TRUE(waitFor([&] { return lineRequests() == 1; }));
  controller().getLineListRequest();
  ASSERT_TRUE(waitFor([&] { return controller().lineList().size() == 100; }));
  // A condition that is never true makes this a plain wait. 800 ms outlasts the 600 ms delay, so
  // the old reply has had time to arrive before the list is checked again.
  waitFor([] { return false; }, 800);
  EXPECT_EQ(controller().lineList().size(), 100u) << "the older reply changed nothing";

  // A next batch still on its way when a reload starts: its rows are stale, and its caller
  // hears at once that none came (the list's loader must not wait for them).
  scriptLines(catalogueLines(40, 300), std::chrono::milliseconds(600));
  int moreAnswers = 0;
  std::size_t moreRows = 0;
  // Counts answers and rows separately: a second call with no rows would show in the first number
  // only, and stale rows in the second.
  controller().loadMoreLineListRequest([&](const auto& rows) { ++moreAnswers, moreRows += rows.size(); });
  // Two reloads and this next batch make three. The reload below must not start before the next
  // batch is really on its way.
  ASSERT_TRUE(waitFor([&] { return lineRequests() == 3; }));
  controller().getLineListRequest();
  // Checked without waiting, because the reload must answer the overtaken caller within its own
  // call.
  EXPECT_EQ(moreAnswers, 1);
  ASSERT_TRUE(waitFor([&] { return lineRequests() == 4; }));
  waitFor([] { return false; }, 900);
  EXPECT_EQ(controller().lineList().size(), 100u);
  EXPECT_EQ(moreAnswers, 1) << "the stale rows arrive later and are dropped";
  EXPECT_EQ(moreRows, 0u);

  // A next batch asked for while a first batch is on its way is not sent.
  scriptLines(catalogueLines(5), std::chrono::milliseconds(300));
  controller().getLineListRequest();
  bool none = false;
  controller().loadMoreLineListRequest([&](const auto& rows) { none = rows.empty(); });
  // Also checked without waiting: the refusal comes back at once, as an empty batch, while the
  // first batch is still delayed.
  EXPECT_TRUE(none);
  ASSERT_TRUE(waitFor([&] { return controller().lineList().size() == 5; }));
  // Four requests from the steps above and this first batch. A next batch that had been sent after
  // all would make six.
  EXPECT_EQ(lineRequests(), 5u);
}

TEST_F(HomeListOperationsTest, AFailedNextBatchAnswersItsCallerOnceAndLeavesTheListToLoadAgain) {
  bool loaded = false;
  controller().getLineListRequest(false, 100, [&](const auto&) { loaded = true; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));

  struct Case {
    const char* what;
    sandbox::ScriptedReply reply;
  };
  // Three ways to fail: the service refuses with a code and message, the body is no JSON at all,
  // and a good reply of 100 lines is cut off on the way. The last must not leave some of its lines
  // in the list.
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "Service busy", refused.times = 1;
  sandbox::ScriptedReply broken;
  broken.body = "<html>", broken.times = 1;
  sandbox::ScriptedReply cut;
  cut.code = 0, cut.data = catalogueLines(100, 100), cut.truncate = true, cut.times = 1;
  for (const auto& c : {Case{"refused", refused}, Case{"not the envelope", broken}, Case{"cut short", cut}}) {
    SCOPED_TRACE(c.what);
    RequestApi::restartRun();
    sandbox_.api().script("/api/v2/get_line_list", c.reply);
    int answers = 0;
    // Starts at 1, so that a 0 afterwards proves the callback ran and was handed an empty batch.
    std::size_t rows = 1;
    controller().loadMoreLineListRequest([&](const auto& more) { ++answers, rows = more.size(); });
    // Waits for the loading flag as well as the answer, because a next batch asked for while a
    // load is running would not be sent. The extra 300 ms below would reveal a second answer.
    ASSERT_TRUE(waitFor([&] { return answers > 0 && idle(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(controller().lineList().size(), 100u);
    // An empty batch is shorter than 100 and would count as the end if a failure were treated like
    // a reply. The list would then never ask for more.
    EXPECT_FALSE(controller().lineListNoMore()) << "the end of the list was not reached";
  }
  sandbox_.api().clearScripts();
  RequestApi::restartRun();
  std::size_t more = 0;
  // With the scripts cleared the service answers normally, and the full batch of 100 brings the
  // list to 200.
  controller().loadMoreLineListRequest([&](const auto& rows) { more = rows.size(); });
  ASSERT_TRUE(waitFor([&] { return more > 0; }));
  EXPECT_EQ(controller().lineList().size(), 200u) << "a failed batch leaves the next one possible";
}

TEST_F(HomeListOperationsTest, TodayRowsAreUsableForSixHoursAndShownForADay) {
  storeSignIn();
  controller().setClock([this] { return now_; });
  controller().todayListSortViewModel.columns[0].descending.set(true);
  // The rows sit on the limits. 21599 seconds is one short of six hours and still usable, 21600 is
  // not; the third is fresh but offline, so not usable either. 86400 is exactly a day and still
  // shown, while 86401 is dropped.
  loadToday({todayRow("198.51.100.1", 21599), todayRow("198.51.100.2", 21600), todayRow("198.51.100.3", 100, "0"),
             todayRow("198.51.100.4", 86400), todayRow("198.51.100.5", 86401)});
  Texts shown;
  std::vector<bool> usable;
  for (const auto& row : controller().todayList()) {
    shown.push_back(decipheredOrEmpty(row.ip));
    usable.push_back(row.usable.value_or(false));
  }
  EXPECT_EQ(shown, (Texts{"198.51.100.1", "198.51.100.2", "198.51.100.3", "198.51.100.4"}));
  EXPECT_EQ(usable, (std::vector<bool>{true, false, false, false}));
  // The search source leaves out the row that is too old as well, so a later search cannot bring
  // it back.
  EXPECT_EQ(controller().allTodayList.size(), 4u);
  // The store is checked by the row's bind_time, 1799913599, which is its age of 86401 taken from
  // now_.
  const auto stored = sandbox_.stores_->preferences().textValue(prefs::kTodayListData).value_or("");
  EXPECT_NE(stored.find(std::to_string(now_ - 86401)), std::string::npos) << "the store keeps the day-old row";
  EXPECT_FALSE(controller().todayListSortViewModel.columns[0].descending()) << "a load clears the sort";
  EXPECT_FALSE(controller().isTodayListCheckAll());

  // A selection is a pair: the IPs joined with bare commas, and the same IPs as a list. Here it
  // holds the shown rows that are not usable, whether through age or being offline.
  EXPECT_EQ(controller().getTodayListDisableIps(),
            (HomePageController::IpSelection{"198.51.100.2,198.51.100.3,198.51.100.4",
                                             {"198.51.100.2", "198.51.100.3", "198.51.100.4"}}));
  // Works as a switch over all shown rows, usable or not, so all four are selected after the first
  // call and none after the second.
  controller().setTodayListIsCheckAll();
  EXPECT_TRUE(controller().isTodayListCheckAll());
  EXPECT_EQ(controller().getTodayListSelectedIps().second.size(), 4u);
  controller().setTodayListIsCheckAll();
  EXPECT_FALSE(controller().isTodayListCheckAll());
  EXPECT_TRUE(controller().getTodayListSelectedIps().first.empty()) << "twice sets every row back";
}

TEST_F(HomeListOperationsTest, TodayAndFavouriteSearchesMatchKeywordAndType) {
  // Today rows hold their IP ciphered, as a load delivers it, while the favourites further down
  // hold theirs as plain text.
  auto today = [this](const std::string& ip, std::optional<std::string> cate, const std::string& country) {
    TodayListModel row;
    row.ip = CryptoUtils::brindleEncrypto(ip);
    row.cate = std::move(cate);
    row.country = country;
    return row;
  };
  // Set directly instead of loaded, so the search is tested without a sign-in, a clock or a
  // request.
  controller().allTodayList = {today("10.0.1.1", "api", "US"), today("10.0.2.2", "ISP", "Germany"),
                               today("192.0.2.9", std::nullopt, "United Kingdom"), today("172.16.0.1", "isp", "US")};
  struct Case {
    std::string keyword;
    int type;
    Texts ips;
  };
  // Type 0 shows all, 1 is "api" and 2 is "isp". Keyword and type must both match: "us" fits the
  // first and last rows, but type 2 leaves only the last.
  const std::vector<Case> cases = {
      {"", 0, {"10.0.1.1", "10.0.2.2", "192.0.2.9", "172.16.0.1"}},
      {"10.0", 0, {"10.0.1.1", "10.0.2.2"}},        // the deciphered IP, never the stored text
      {"GERM", 0, {"10.0.2.2"}},                    // the country, ignoring case
      {"", 1, {"10.0.1.1"}},                        // "api" only; a row without cate is hidden
      {"", 2, {"10.0.2.2", "172.16.0.1"}},          // cate compared in lower case
      {"us", 2, {"172.16.0.1"}},
      {"nothing", 0, {}},
      {"", 7, {"10.0.1.1", "10.0.2.2", "192.0.2.9", "172.16.0.1"}},  // an unknown type filters nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword + " / " + std::to_string(c.type));
    controller().todayListSearchController.set(c.keyword);
    controller().searchViewModel.todayTypeIndex = c.type;
    controller().searchTodayList();
    Texts ips;
    for (const auto& row : controller().todayList()) ips.push_back(decipheredOrEmpty(row.ip));
    EXPECT_EQ(ips, c.ips);
  }
  EXPECT_EQ(controller().allTodayList.size(), 4u) << "the full list is not changed";

  auto favourite = [](const std::string& ip, const std::string& remark, std::optional<std::string> cate) {
    FavoriteListModel row;
    row.ip = ip;
    row.remark = remark;
    row.cate = std::move(cate);
    row.country = "US";
    return row;
  };
  controller().allFavoriteList = {favourite("10.0.0.1", "Shop Account", "isp"), favourite("10.9.0.2", "", "api")};
  // "shop" finds the remark "Shop Account" whatever the case, and "10." finds both IPs. With type
  // 1 only the "api" row is left, so "us" gives one row and "shop" none, its row being "isp".
  for (const auto& [keyword, type, count] : std::vector<std::tuple<std::string, int, std::size_t>>{
           {"shop", 0, 1}, {"10.", 0, 2}, {"us", 1, 1}, {"shop", 1, 0}}) {
    controller().favoriteListSearchController.set(keyword);
    controller().searchViewModel.favoriteTypeIndex = type;
    controller().searchFavoriteList();
    EXPECT_EQ(controller().favoriteList().size(), count) << keyword << " / " << type;
  }
}

// Four of the languages are written outside ASCII: remarks and place names are too.
TEST_F(HomeListOperationsTest, TodayAndFavouriteSearchesIgnoreCaseInEveryAlphabet) {
  // Each entry has a stored text, a typed keyword and whether they should match. Entries that
  // should not match count too: they must leave the list empty. Type 0 keeps the type filter out
  // of it.
  for (const auto& search : testing::alphabetSearches()) {
    SCOPED_TRACE(std::string(search.alphabet) + ": " + search.typed + " in " + search.stored);
    TodayListModel today;
    today.ip = CryptoUtils::brindleEncrypto("10.0.1.1");
    today.country = search.stored;
    controller().allTodayList = {today};
    controller().todayListSearchController.set(search.typed);
    controller().searchViewModel.todayTypeIndex = 0;
    controller().searchTodayList();
    EXPECT_EQ(controller().todayList().size(), search.found ? 1u : 0u) << "today's country";

    FavoriteListModel favourite;
    favourite.ip = "10.0.0.1";
    favourite.country = "US";
    favourite.remark = search.stored;
    controller().allFavoriteList = {favourite};
    controller().favoriteListSearchController.set(search.typed);
    controller().searchViewModel.favoriteTypeIndex = 0;
    controller().searchFavoriteList();
    EXPECT_EQ(controller().favoriteList().size(), search.found ? 1u : 0u) << "a favourite's remark";
  }
}

TEST_F(HomeListOperationsTest, DeletingTodayIpsConfirmsWithTheCountAndSendsThemJoined) {
  storeSignIn();
  controller().setClock([this] { return now_; });
  loadToday({todayRow("203.0.113.1", 100), todayRow("203.0.113.2", 100), todayRow("203.0.113.3", 100)});
  // Ticks the first and third rows but not the second, so the selection has to skip a row in the
  // middle.
  controller().todayList.update([](auto& rows) { rows[0].isChecked = rows[2].isChecked = true; });
  const auto [ips, list] = controller().getTodayListSelectedIps();
  EXPECT_EQ(ips, "203.0.113.1,203.0.113.3");
  controller().showDeleteTodayListAlert(ips, list);
  ASSERT_EQ(dialogs_.confirmations.size(), 1u);
  const auto& card = dialogs_.confirmations[0];
  EXPECT_EQ(card.title, "Tips");
  EXPECT_EQ(card.question, "Are you sure you want to delete the proxy IP:");
  // The card joins the IPs anew for reading, with a comma and a space. The text passed in keeps
  // bare commas.
  EXPECT_EQ(card.ips, "203.0.113.1, 203.0.113.3");
  EXPECT_EQ(card.countLine, "total 2 IPs?");
  controller().showDeleteTodayListAlert("203.0.113.2", {"203.0.113.2"});
  // The count line has its own form for a single IP.
  EXPECT_EQ(dialogs_.confirmations[1].countLine, "total 1 IP");
  dialogs_.ok();  // the last card: one IP
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/api/del_tl_ip").size() == 1; }));
  const auto sent = sandbox_.recordsOf("/api/del_tl_ip")[0];
  EXPECT_EQ(testing::formKeys(sent), (Texts{"username", "ip"}));
  EXPECT_EQ(CryptoUtils::brindleDecrypto(sent.formValue("username")), "demo");
  // The IP is sent plain and only the user name ciphered.
  EXPECT_EQ(sent.formValue("ip"), "203.0.113.2");
  // The first of the two requests is the load at the top of the test, the second the reload after
  // the delete.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/api/get_tl").size() == 2; })) << "a delete reloads the list";

  controller().showDeleteTodayListEmptyAlert("No expired IPs");
  EXPECT_EQ(dialogs_.emptyMessages, (Texts{"Tips|No expired IPs"}));

  // Chinese parts the list with its own enumeration comma.
  auto translations = std::make_shared<TranslationMgr>(TranslationMgr::Tables{});
  translations->setCurrentLocale("zh-tw");
  // Replaced while the controller is already running, so the separator must follow the
  // translations registered when the card is shown. The tables are empty, which leaves the locale
  // alone to decide it.
  registry_.put<TranslationMgr>(translations);
  controller().showDeleteTodayListAlert(ips, list);
  EXPECT_EQ(dialogs_.confirmations.back().ips, "203.0.113.1、203.0.113.3");
}

// A search rebuilds the shown rows from the search source in its order: for favourites the
// source is the list the sort reordered, for the today list a copy that keeps the load order.
TEST_F(HomeListOperationsTest, ASortAfterALoadReachesTheFavouritesSearchSourceButNotTodays) {
  storeSignIn();
  controller().setClock([this] { return now_; });
  boost::json::array favourites;
  // The order 30, 10, 20 is neither ascending nor descending, so the load order cannot be mistaken
  // for a sorted one.
  for (const char* ip : {"30.0.0.1", "10.0.0.1", "20.0.0.1"}) {
    favourites.push_back(boost::json::object{{"ip", ip}, {"sn", brindle("US00001")}, {"server", brindle("us.s5.1.sandbox.test")},
                                             {"country", "US"}, {"state", "Texas"}, {"city", "Austin"}, {"isp", "AT&T"},
                                             {"postal", "73301"}, {"online", "1"}, {"area", ""},
                                             {"forward", brindle("127.0.0.1:1080")}, {"remark", "shop"}});
  }
  sandbox::ScriptedReply list;
  list.code = 0, list.data = favourites, list.times = 1;
  sandbox_.api().script("/api/collect_list", list);
  bool loaded = false;
  controller().getCollectListRequest([&](const auto&) { loaded = true; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  auto& favouriteSort = controller().favoriteListSortViewModel;
  // The last argument is the search source, to be reordered along with the shown list. It is null
  // when the shown list is a copy, and then only the shown rows are sorted.
  favouriteSort.favoriteListSort(controller().favoriteList, 1, true, controller().unfilteredFavoriteListIfShown());
  // Every remark is "shop", so the keyword hides no row and the check is about order alone.
  controller().favoriteListSearchController.set("shop");
  controller().searchFavoriteList();
  Texts ips;
  for (const auto& row : controller().favoriteList()) ips.push_back(row.ip);
  EXPECT_EQ(ips, (Texts{"10.0.0.1", "20.0.0.1", "30.0.0.1"})) << "the source was sorted with the shown list";
  EXPECT_EQ(controller().unfilteredFavoriteListIfShown(), nullptr) << "a keyword shows a list of its own";

  loadToday({todayRow("30.0.0.1", 60), todayRow("10.0.0.1", 60), todayRow("20.0.0.1", 60)});
  // Null right after a load: today's shown list starts as a copy, so the sort below cannot reach
  // allTodayList.
  EXPECT_EQ(controller().unfilteredTodayListIfShown(), nullptr);
  controller().todayListSortViewModel.todayListSort(controller().todayList, 1, true, controller().unfilteredTodayListIfShown());
  // All three IPs contain "0.0", so again nothing is filtered out and only the order can differ.
  controller().todayListSearchController.set("0.0");
  controller().searchTodayList();
  ips.clear();
  for (const auto& row : controller().todayList()) ips.push_back(decipheredOrEmpty(row.ip));
  EXPECT_EQ(ips, (Texts{"30.0.0.1", "10.0.0.1", "20.0.0.1"})) << "today's search source keeps the load order";
  // The sort counts columns from 1 and the view model from 0: sorting by column 1 sets the arrow
  // of columns[0].
  EXPECT_TRUE(controller().todayListSortViewModel.columns[0].ascending()) << "a search leaves the arrows";
  controller().todayListSearchController.set("");
  controller().searchTodayList();
  // Compares addresses, not contents. From here on a sort that is given this pointer reorders the
  // source too, unlike the one after the load.
  EXPECT_EQ(controller().unfilteredTodayListIfShown(), &controller().allTodayList)
      << "with neither keyword nor type the shown list is the source itself";
}

TEST_F(HomeListOperationsTest, FavouritesLoadAndTheirRequestsCarryTheAccount) {
  storeSignIn();
  sandbox::ScriptedReply list;
  list.code = 0;
  list.data = boost::json::array{boost::json::object{{"ip", "203.0.113.7"}, {"sn", brindle("US00001")},
                                                     {"server", brindle("us.s5.1.sandbox.test")}, {"country", "US"},
                                                     {"state", "Texas"}, {"city", "Austin"}, {"isp", "AT&T"},
                                                     {"postal", "73301"}, {"online", "1"}, {"area", ""},
                                                     {"forward", brindle("127.0.0.1:1080")}, {"remark", "main"}}};
  list.times = 1;
  sandbox_.api().script("/api/collect_list", list);
  controller().favoriteListSortViewModel.columns[3].ascending.set(true);
  bool loaded = false;
  controller().getCollectListRequest([&](const auto&) { loaded = true; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  ASSERT_EQ(controller().favoriteList().size(), 1u);
  EXPECT_EQ(controller().allFavoriteList.size(), 1u);
  // The scripted row carries no ping, so the value must have been added during the load.
  EXPECT_TRUE(controller().favoriteList()[0].ping.has_value());
  EXPECT_FALSE(controller().favoriteListSortViewModel.columns[3].ascending());

  bool collected = false, remarked = false;
  controller().collectRequest(1, "203.0.113.7", [&](const auto&) { collected = true; });
  // The ampersand and spaces test the form encoding: sent unescaped, "&" would end the field and
  // the remark would arrive cut short.
  controller().addCollectRemarkRequest("203.0.113.7", "office & home", [&] { remarked = true; });
  ASSERT_TRUE(waitFor([&] { return collected && remarked; })) << "the service's -1 on /api/collect counts as done";
  const auto collect = sandbox_.recordsOf("/api/collect")[0];
  EXPECT_EQ(testing::formKeys(collect), (Texts{"username", "collect", "ip"}));
  EXPECT_EQ(collect.formValue("collect"), "1");
  EXPECT_EQ(collect.formValue("ip"), "203.0.113.7");
  const auto remark = sandbox_.recordsOf("/api/collect_remark")[0];
  EXPECT_EQ(testing::formKeys(remark), (Texts{"username", "ip", "remark"}));
  // The remark request sends the IP ciphered, whereas the collect request above sends the same IP
  // plain.
  EXPECT_EQ(CryptoUtils::brindleDecrypto(remark.formValue("ip")), "203.0.113.7");
  EXPECT_EQ(remark.formValue("remark"), "office & home");
}

TEST_F(HomeListOperationsTest, ASignInLoadsTheFavouritesWithTheOtherUserData) {
  storeSignIn();
  controller().updateUserData();
  // Only the presence of each request is checked, not the order. EXPECT lets the loop go on, so
  // one missing request does not hide another.
  for (const char* path : {"/v3/user/get_ip", "/api/v2/get_line_list", "/api/collect_list", "/api/get_tl"}) {
    EXPECT_TRUE(waitFor([&] { return !sandbox_.recordsOf(path).empty(); })) << path;
  }
}

TEST_F(HomeListOperationsTest, SignedOutTheAccountsListsOpenTheLoginDialogAndSendNothing) {
  controller().getTodayListRequest();
  controller().getCollectListRequest();
  controller().collectRequest(0, "203.0.113.7", {});
  controller().addCollectRemarkRequest("203.0.113.7", "x", {});
  controller().deleteTodayListIpsRequest("203.0.113.7");
  // Five calls, five events, checked without waiting because the login dialog is asked for within
  // each call. The empty callbacks above are enough, as no request is sent that could answer them.
  EXPECT_EQ(signIn_.events, Texts(5, "signed-out"));
  // A missing request cannot be waited for, so this gives one sent by mistake time to be recorded
  // before the paths are checked.
  waitFor([] { return false; }, 300);
  for (const char* path : {"/api/get_tl", "/api/collect_list", "/api/collect", "/api/collect_remark", "/api/del_tl_ip"}) {
    EXPECT_TRUE(sandbox_.recordsOf(path).empty()) << path;
  }
}

TEST_F(HomeListOperationsTest, RefreshTicksWhileSignedOutDoNothingVisible) {
  sandbox::ScriptedReply config;
  config.code = 0;
  config.data = boost::json::object{{"flush_country", 1}, {"flush_today", 1}};
  config.times = 1;
  sandbox_.api().script("/v1/config", config);
  controller().configRequest();
  // Silence proves something only if the timer runs, so the test first makes sure it is active and
  // then lets it tick during the wait below.
  ASSERT_TRUE(waitFor([&] { return controller().lineListTimer().isActive(); }));
  waitFor([] { return false; }, 2300);
  EXPECT_TRUE(signIn_.events.empty()) << "no login dialog every period";
  EXPECT_TRUE(sandbox_.recordsOf("/api/get_tl").empty());
  // A direct load works signed out, but a refresh tick does not even send that request.
  EXPECT_EQ(lineRequests(), 0u);
  EXPECT_TRUE(toaster_.events.empty());
}

}  // namespace
}  // namespace app
