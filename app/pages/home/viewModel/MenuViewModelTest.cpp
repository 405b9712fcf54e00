// The row context menus inside the home controller: their item lists, the port labels and
// what each item does, against the sandbox service over loopback HTTP and a scripted engine
// API.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

using testing::FakeEngineApi;
using testing::waitFor;
using Texts = std::vector<std::string>;

class MenuTest : public testing::HomeControllerFixture {
 public:
  // The clipboard needs a GUI application, made before the fixture would make a plain one.
  static void SetUpTestSuite() { testApplication<QGuiApplication>(); }

 protected:
  MenuTest() {
    registry_.put<HomeAlerts>(testing::borrowed<HomeAlerts>(alerts_));
    registry_.put<RequestUi>(testing::borrowed<RequestUi>(ui_));
    // Both bounds belong to the range, so 30000 to 30049 gives 50 entries, the number the port
    // test expects.
    sandbox_.stores_->preferences().setText("BeginPort", "30000");
    sandbox_.stores_->preferences().setText("EndPort", "30049");
    sandbox_.stores_->preferences().setBool("test_first_guide", true);
    // The handler reads refuseBindings when a call arrives, not when it is scripted, so a loop can
    // switch between accepted and refused bindings by setting the flag before the next case.
    engine_.script("/api/set_port_session", [this](const testing::EngineCall&) -> std::optional<std::string> {
      if (refuseBindings) return FakeEngineApi::reply(-1, "RefreshUserSn failed: line offline", true);
      return FakeEngineApi::reply(0, "OK", true);
    });
  }

  MenuViewModel& menu() { return controller().menuViewModel; }

  // "spacer", "ports:KEY" (with "/static" for a static submenu), "KEY" or "KEY+help".
  static Texts shape(const std::vector<MenuItem>& items) {
    Texts found;
    for (const auto& item : items) {
      switch (item.kind) {
        case MenuItem::Kind::spacer: found.push_back("spacer"); break;
        case MenuItem::Kind::ports: found.push_back("ports:" + item.text + (item.staticRow ? "/static" : "")); break;
        case MenuItem::Kind::button: found.push_back(item.text + (item.directConnection ? "+help" : "")); break;
      }
    }
    return found;
  }
  // The text must belong to an item of the list, because the search result is dereferenced as it
  // is. The reference points into the caller's vector, which has to stay alive as long as the item
  // is used.
  static const MenuItem& itemOf(const std::vector<MenuItem>& items, const std::string& text) {
    return *std::find_if(items.begin(), items.end(), [&](const MenuItem& item) { return item.text == text; });
  }
  // An entry given an IP gets type 1, one without gets type 0. The type is set before bindIp is
  // moved from.
  static PortForwardModel port(const std::string& number, std::optional<std::string> bindIp = std::nullopt) {
    PortForwardModel entry;
    entry.type = bindIp ? 1 : 0;
    entry.port = number;
    entry.bindIP = std::move(bindIp);
    return entry;
  }
  // A today row carries its IP enciphered, while a favourite and a used IP below carry it plain.
  // Tests comparing IPs depend on that difference, as the menu has to end up with the same plain
  // form for each kind of row.
  static TodayListModel todayRow(const std::string& ip) {
    TodayListModel row;
    row.ip = CryptoUtils::brindleEncrypto(ip);
    row.sn = CryptoUtils::brindleEncrypto("US00001");
    row.server = CryptoUtils::brindleEncrypto("us.s5.1.sandbox.test");
    row.forward = CryptoUtils::brindleEncrypto("127.0.0.1:1080");
    row.country = "GB", row.online = "1";
    return row;
  }
  // online decides the item list: "1" gives the port submenu, while "0" or an empty text leaves
  // just the removal.
  static FavoriteListModel favorite(const std::string& ip, const std::string& online) {
    FavoriteListModel row;
    row.ip = ip, row.online = online, row.country = "DE";
    row.sn = CryptoUtils::brindleEncrypto("DE00001");
    row.server = CryptoUtils::brindleEncrypto("de.s5.1.sandbox.test");
    row.forward = CryptoUtils::brindleEncrypto("127.0.0.1:1080");
    return row;
  }
  // Account, password and forward address are enciphered but the IP is plain, so the credentials
  // expected in the dialog and on the clipboard also show that those three were deciphered.
  static UsedListModel used(const std::string& forward) {
    UsedListModel row;
    row.ip = "192.0.2.44", row.country = "JP";
    row.account = CryptoUtils::brindleEncrypto("acct-7");
    row.password = CryptoUtils::brindleEncrypto("p@ss:w");
    row.forward = CryptoUtils::brindleEncrypto(forward);
    return row;
  }
  // The reply is scripted for one request, so a test calls this again before every arming that
  // asks for the balance.
  void scriptBalance(int ipNum) {
    sandbox::ScriptedReply reply;
    reply.code = 0, reply.data = boost::json::object{{"ip_num", ipNum}}, reply.times = 1;
    sandbox_.api().script("/v3/user/get_ip", reply);
  }
  std::size_t sentTo(const std::string& path) const { return sandbox_.recordsOf(path).size(); }
  bool waitForToast(const std::string& entry) { return waitFor([&] { return toaster_.has(entry); }); }
  // payUrl(false) is the address expected from the proxy recharge prompt; the static rows are
  // checked against payUrl(true).
  std::string ispPay() { return controller().payUrl(false); }

  testing::RecordingAlerts alerts_;
  bool refuseBindings = false;
};

// ---- item lists and labels ----

TEST_F(MenuTest, ItemsFollowTheRowKindAndAFavouritesOnlineState) {
  const LineModel aLine = line("203.0.113.9");
  struct Case {
    const char* row;
    std::vector<MenuItem> items;
    Texts expected;
  };
  const Texts ispPorts{"spacer", "ports:Forward Port To Proxy"};
  // The lists are built while the table is initialised, and the rows with several models given pin
  // the precedence. For example, an offline favourite passed with a line still yields the line's
  // four entries, not the three of an offline favourite.
  const Case cases[] = {
      {"proxy line", menu().getItems(std::nullopt, aLine, std::nullopt),
       {"spacer", "ports:Forward Port To Proxy", "Forward ALL Port", "spacer"}},
      {"today row", menu().getItems(std::nullopt, std::nullopt, todayRow("198.51.100.23")),
       {"spacer", "ports:Forward Port To Proxy", "Add To Favorites List", "spacer"}},
      {"online favourite", menu().getItems(favorite("192.0.2.1", "1"), std::nullopt, std::nullopt),
       {"spacer", "ports:Forward Port To Proxy", "Unfavorite", "spacer"}},
      {"offline favourite", menu().getItems(favorite("192.0.2.1", "0"), std::nullopt, std::nullopt),
       {"spacer", "Unfavorite", "spacer"}},
      {"favourite without a state", menu().getItems(favorite("192.0.2.1", ""), std::nullopt, std::nullopt),
       {"spacer", "Unfavorite", "spacer"}},
      // A line wins over the other rows, a today row over a favourite.
      {"line and favourite", menu().getItems(favorite("192.0.2.1", "0"), aLine, todayRow("198.51.100.23")),
       {"spacer", "ports:Forward Port To Proxy", "Forward ALL Port", "spacer"}},
      {"today and favourite", menu().getItems(favorite("192.0.2.1", "0"), std::nullopt, todayRow("198.51.100.23")),
       {"spacer", "ports:Forward Port To Proxy", "Add To Favorites List", "spacer"}},
      {"static line", menu().getStaticItems(1, aLine, std::nullopt),
       {"spacer", "ports:Forward Port To Proxy/static", "Direct connection+help", "spacer"}},
      {"used IP", menu().getStaticItems(2, std::nullopt, used("127.0.0.1:7001")),
       {"spacer", "ports:Forward Port To Proxy/static", "Direct connection+help", "spacer"}},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(c.items), c.expected) << c.row;
}

TEST_F(MenuTest, PortEntriesFollowTheListAndSayWhetherTheyAreFree) {
  const auto tr = [](std::string_view key) { return key == "(free)" ? std::string("(空閒)") : std::string("(已用)"); };
  struct Case {
    PortForwardModel entry;
    std::string label;
  };
  // Here bindIP has a value but the value is empty. It must read as free, just like an entry with
  // no bindIP at all.
  PortForwardModel emptyIp = port("30002");
  emptyIp.bindIP = "";
  const Case cases[] = {
      {port("30000"), "30000(空閒)"},
      {port("30001", "203.0.113.9"), "30001(已用)"},
      {emptyIp, "30002(空閒)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuViewModel::portLabel(c.entry, tr), c.label);

  EXPECT_TRUE(menu().portEntries().empty()) << "no range loaded: a submenu without entries";
  controller().portForwards().load();
  // The size is asserted, not merely expected, since front() and back() below need a list that is
  // not empty.
  ASSERT_EQ(menu().portEntries().size(), 50u);
  EXPECT_EQ(menu().portEntries().front().port, "30000");
  EXPECT_EQ(menu().portEntries().back().port, "30049");
}

// ---- ISP rows ----

TEST_F(MenuTest, AProxyLineArmsItsOneRowRunAfterTheBalanceAndIsBoundOnlyWhenItPassed) {
  storeSignIn();
  controller().detectUrlController.set("probe.test");
  const LineModel aLine = line("203.0.113.9");
  // Kept in a named variable because the item reference taken next points into it.
  const auto items = menu().getItems(std::nullopt, aLine, std::nullopt);
  const auto& ports = itemOf(items, "Forward Port To Proxy");

  // With a balance of 0 the choice ends at the recharge prompt: that is the single alert, and no
  // line is left pending for a detection run.
  scriptBalance(0);
  ports.choosePort(port("30001"));
  ASSERT_TRUE(waitFor([&] { return !alerts_.events.empty(); }));
  EXPECT_EQ(alerts_.events, (Texts{"recharge:" + ispPay()}));
  EXPECT_TRUE(controller().pendingLines().empty());

  // Through the recorded row of a profile submenu: told once the run has ended.
  for (const bool refused : {false, true}) {
    // Alerts are cleared for each round, so the wait below cannot be satisfied by the recharge
    // prompt or by the previous round's dialog.
    alerts_.events.clear();
    refuseBindings = refused;
    scriptBalance(40);
    menu().recordIspMenu(port("30001", "198.51.100.77"), aLine, std::nullopt, std::nullopt);
    std::optional<bool> bound;
    menu().bindRecordedRow([&](bool ok) { bound = ok; });
    ASSERT_TRUE(waitFor([&] { return !alerts_.events.empty(); }));
    EXPECT_EQ(alerts_.events, Texts{"detection"});
    ASSERT_EQ(controller().pendingLines().size(), 1u);
    EXPECT_EQ(controller().pendingLines()[0].port, "30001");
    EXPECT_FALSE(controller().stopEnabled());
    // Engine calls add up over both rounds. The first round can demand that none was made yet, but
    // in the second the calls of the first are already recorded, hence the exemption when refused
    // is true.
    EXPECT_TRUE(engine_.callsTo("/api/set_port_session").empty() || refused) << "nothing bound before Start";
    // A condition that never holds turns waitFor into a fixed pause of 200 ms. An answer given too
    // early would have time to arrive before the check that bound is still unset.
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(bound) << "a profile waits for the run";
    // Arming merely leaves the line pending; the binding happens in the run started here, which
    // gets up to 20 seconds. The callback then reports the outcome: true in the accepted round,
    // false in the refused one.
    controller().startExtraction();
    ASSERT_TRUE(waitFor([&] { return bound.has_value(); }, 20000));
    EXPECT_EQ(*bound, !refused) << (refused ? "refused" : "passed");
  }
}

TEST_F(MenuTest, ANewArmingTellsTheWaitingRowItWillNotBeBound) {
  storeSignIn();
  scriptBalance(40);
  std::optional<bool> first;
  // The callback writes to a local variable, which the test keeps alive until the second arming
  // has answered it.
  menu().extractIspPort(std::nullopt, line("203.0.113.9"), "30001", std::nullopt, [&](bool ok) { first = ok; });
  ASSERT_TRUE(waitFor([&] { return controller().pendingLines().size() == 1; }));
  EXPECT_FALSE(first);
  // Arming port 30002 replaces the pending line of port 30001. The next check follows without a
  // wait, so the first callback has to be answered with false before armDetection returns.
  ASSERT_TRUE(controller().armDetection({LastIspLineModel("30002", line("203.0.113.10"))}));
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(*first);
}

TEST_F(MenuTest, TodayAndFavouriteRowsBindAtOnceWithTheOverlay) {
  storeSignIn();
  // The list must be loaded first, because the loop below finds out about a binding by looking up
  // the port's entry in it.
  controller().portForwards().load();
  struct Case {
    const char* row;
    std::vector<MenuItem> items;
    std::string port;
    std::string ip;
  };
  const Case cases[] = {
      {"today row", menu().getItems(std::nullopt, std::nullopt, todayRow("198.51.100.23")), "30003", "198.51.100.23"},
      {"favourite", menu().getItems(favorite("192.0.2.61", "1"), std::nullopt, std::nullopt), "30004", "192.0.2.61"},
  };
  for (const auto& c : cases) {
    // Loading events of earlier cases stay recorded, so the overlay is proved by a rise in the
    // count and not by the mere presence of such an event.
    const auto loadings = std::count(toaster_.events.begin(), toaster_.events.end(), "loading");
    itemOf(c.items, "Forward Port To Proxy").choosePort(port(c.port));
    // The wait is on the port list and not on the engine call, since the entry taking over the
    // row's IP is the last visible effect. A port missing from the list or still without an IP
    // keeps it waiting.
    ASSERT_TRUE(waitFor([&] {
      const auto entry = controller().portForwards().entry(c.port);
      return entry && entry->bindIP.value_or("") == c.ip;
    })) << c.row;
    EXPECT_EQ(engine_.callsTo("/api/set_port_session").back().formValue("port"), c.port) << c.row;
    EXPECT_GT(std::count(toaster_.events.begin(), toaster_.events.end(), "loading"), loadings) << c.row;
  }
  EXPECT_TRUE(alerts_.events.empty()) << "no detection dialog, no balance prompt";
}

TEST_F(MenuTest, ARecordedRowCountsAsBoundOnlyWhenItsPortCarriesItsIp) {
  storeSignIn();
  controller().portForwards().load();
  struct Case {
    const char* name;
    bool refused;
    bool expected;
  };
  const Case cases[] = {{"bound", false, true}, {"refused on a port used by another IP", true, false}};
  for (const auto& c : cases) {
    refuseBindings = c.refused;
    const PortForwardModel entry = port("30007", "203.0.113.200");
    PortBinding before;
    before.type = 1, before.port = "30007", before.bindIP = "203.0.113.200";
    controller().portForwards().bind(before);
    menu().recordIspMenu(entry, std::nullopt, todayRow("198.51.100.23"), std::nullopt);
    std::optional<bool> bound;
    menu().bindRecordedRow([&](bool ok) { bound = ok; });
    ASSERT_TRUE(waitFor([&] { return bound.has_value(); })) << c.name;
    EXPECT_EQ(*bound, c.expected) << c.name;
  }
}

TEST_F(MenuTest, AddingAFavouriteReloadsTheFavouritesUnlessTheServiceHoldsItAlready) {
  storeSignIn();
  const auto items = menu().getItems(std::nullopt, std::nullopt, todayRow("198.51.100.23"));
  const auto& add = itemOf(items, "Add To Favorites List");
  struct Case {
    int code;
    std::string toast;
    bool reloads;
  };
  // The two toasts have different texts, so the one left over from the first case cannot satisfy
  // the wait of the second.
  const Case cases[] = {
      {0, "success:IP collection succeeded", true},
      {-1, "info:The IP you selected has been favorited", false},
  };
  for (const auto& c : cases) {
    sandbox::ScriptedReply reply;
    reply.code = c.code, reply.msg = c.code ? "exists" : "success", reply.times = 1;
    if (c.code == 0) reply.data = boost::json::object{{"ip", "x"}};
    sandbox_.api().script("/api/collect", reply);
    // Taken before the press, so a reload shows as a higher count whatever the earlier cases
    // requested.
    const auto lists = sentTo("/api/collect_list");
    add.press();
    ASSERT_TRUE(waitForToast(c.toast)) << c.code;
    // Gives a reload time to reach the service after the toast; in the second case it is what
    // makes an unchanged count meaningful.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(sentTo("/api/collect_list") > lists, c.reloads) << c.code;
  }
  const auto sent = sandbox_.recordsOf("/api/collect").back();
  EXPECT_EQ(sent.formValue("collect"), "1");
  EXPECT_EQ(CryptoUtils::brindleDecrypto(sent.formValue("ip")), "198.51.100.23") << "the IP as stored, enciphered";
}

TEST_F(MenuTest, UnfavoriteAsksFirstUnlessTheUserChoseNotToBeAsked) {
  storeSignIn();
  const auto items = menu().getItems(favorite("192.0.2.61", "0"), std::nullopt, std::nullopt);
  const auto& remove = itemOf(items, "Unfavorite");

  // Asked: nothing is sent until the user confirms.
  remove.press();
  // Checked without waiting: the question has to be asked within press() itself.
  ASSERT_EQ(alerts_.events, Texts{"unfavorite:192.0.2.61"});
  waitFor([] { return false; }, 200);
  EXPECT_EQ(sentTo("/api/collect"), 0u);
  // Plays the user's confirmation through the callback the recorded alert kept. The count going
  // from 0 to 1 ties the request to this call.
  alerts_.unfavoriteConfirm();
  ASSERT_TRUE(waitFor([&] { return sentTo("/api/collect") == 1; }));

  // Not asked again: at once.
  config().saveNoShowUnFavoriteAlert(true);
  alerts_.events.clear();
  // Counted again before the second removal, so that the final wait looks for a favourites request
  // made after this point.
  const auto lists = sentTo("/api/collect_list");
  remove.press();
  ASSERT_TRUE(waitFor([&] { return sentTo("/api/collect") == 2; }));
  EXPECT_TRUE(alerts_.events.empty());
  ASSERT_TRUE(waitForToast("success:Unfavorite succeeded"));
  EXPECT_TRUE(waitFor([&] { return sentTo("/api/collect_list") > lists; }));
  // Covers both ways of removing, confirmed and unasked. The favourite holds its IP plain, so
  // deciphering the sent value shows that it was enciphered for the request.
  for (const auto& sent : sandbox_.recordsOf("/api/collect")) {
    EXPECT_EQ(sent.formValue("collect"), "0");
    EXPECT_EQ(CryptoUtils::brindleDecrypto(sent.formValue("ip")), "192.0.2.61");
  }
}

// ---- static rows ----

TEST_F(MenuTest, DirectConnectionCopiesInTheStoredFormatAndShowsTheCredentialsWithAnyOtherReadAsTheFirst) {
  storeSignIn();
  // Format 1 puts the forward address first, 2 puts it last after a colon, and 3 puts it last
  // after "@". The unset case has to come first, because every later case stores a format that
  // would remain for it.
  const struct {
    std::optional<long long> stored;
    std::string copied;  // empty: the clipboard keeps what it held
  } cases[] = {
      {std::nullopt, "127.0.0.1:7001:acct-7:p@ss:w"}, {1, "127.0.0.1:7001:acct-7:p@ss:w"},
      {2, "acct-7:p@ss:w:127.0.0.1:7001"},           {3, "acct-7:p@ss:w@127.0.0.1:7001"},
      {0, ""},                                       {4, ""},
      {-2, ""},
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const auto& c : cases) {
    if (c.stored) config().saveStaticDirectConnectionFormat(*c.stored);
    alerts_.events.clear();
    // A known text marks the clipboard, so a case that copies nothing can be told from one that
    // copies.
    clipboard->setText(QStringLiteral("untouched"));
    // The item list is a temporary, which lives until the end of this statement and therefore
    // through the call of press().
    itemOf(menu().getStaticItems(2, std::nullopt, used("127.0.0.1:7001")), "Direct connection").press();
    const std::string copied = c.copied.empty() ? "untouched" : c.copied;
    EXPECT_EQ(clipboard->text().toStdString(), copied) << c.stored.value_or(99);
    // Works out the format the dialog should receive: 2 and 3 stay as they are, while unset, 0, 4
    // and -2 become 1. The 99 in the failure messages just labels the unset case.
    const int format = c.stored && *c.stored >= 1 && *c.stored <= 3 ? static_cast<int>(*c.stored) : 1;
    EXPECT_EQ(alerts_.events, Texts{"userPass:acct-7:p@ss:w:127.0.0.1:7001:JP:" + std::to_string(format)})
        << c.stored.value_or(99);
  }
  EXPECT_TRUE(waitForToast("success:Extract Ip Success"));
  EXPECT_EQ(sentTo("/api/v3/put_static"), 0u) << "a used IP is held already";

  // A forward address without a port names no host to connect to: the credentials are still
  // copied, but no dialog opens.
  config().saveStaticDirectConnectionFormat(3);
  alerts_.events.clear();
  menu().extractStaticDirectConnection(std::nullopt, 2, used("gate.sandbox.test"));
  EXPECT_TRUE(alerts_.events.empty());
  EXPECT_EQ(clipboard->text().toStdString(), "acct-7:p@ss:w@gate.sandbox.test");
}

TEST_F(MenuTest, AStaticLineWithoutIpsLeftInItsPackageOpensTheStaticRechargeAndBindsNothing) {
  storeSignIn();
  LineModel staticLine = line("192.0.2.90", "Japan");
  StaticIpInfoListModel package;
  package.pak_name = "30 days", package.balance = 0;
  StaticIpInfoModel japan;
  japan.country = "Japan", japan.pak_list = {package};
  // A second package of the same country with 3 IPs left. It makes the cases strict: "30 days"
  // must fail although Japan has IPs in "60 days", and Peru must fail although a package called
  // "60 days" has some.
  auto withBalance = package;
  withBalance.pak_name = "60 days", withBalance.balance = 3;
  japan.pak_list.push_back(withBalance);
  controller().longProxyViewModel.staticIpAreaInfo.set(StaticIpAreaInfoModel{std::nullopt, {{japan}}});
  const std::string staticPay = "recharge:" + controller().payUrl(true);
  struct Case {
    const char* name;
    std::string country, validity;
  };
  const Case cases[] = {
      {"package without IPs", "Japan", "30 days"},
      {"no package of that name", "Japan", "90 days"},
      {"no entry for the country", "Peru", "60 days"},
  };
  for (const auto& c : cases) {
    alerts_.events.clear();
    staticLine.country = c.country;
    // The validity filter names the package to look up, so it is set together with the line's
    // country before either action runs.
    controller().searchViewModel.longValidityController.set(c.validity);
    const auto items = menu().getStaticItems(1, staticLine, std::nullopt);
    std::optional<bool> bound;
    // The binding and the direct connection are both tried, and each must stop at the recharge
    // prompt, which is why two identical alerts are expected. The binding also has to answer false
    // at once, as nothing waits for it.
    menu().extractStaticIspPort(staticLine, "30005", 1, std::nullopt, [&](bool ok) { bound = ok; });
    itemOf(items, "Direct connection").press();
    EXPECT_EQ(alerts_.events, (Texts{staticPay, staticPay})) << c.name;
    EXPECT_EQ(bound, std::optional<bool>(false)) << c.name;
  }
  // Leaves time for a stray request to arrive before the checks that neither the service nor the
  // engine was called.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(sentTo("/api/v3/put_static"), 0u);
  EXPECT_TRUE(engine_.callsTo("/api/set_static_port").empty());
}

}  // namespace
}  // namespace app
