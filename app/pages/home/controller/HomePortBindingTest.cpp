/*
 * Exercises how a port is bound to an IP, freed again and restored after sign-in, by driving the
 * home controller against a scripted engine and a sandbox service. A test scripts the engine's
 * answers, triggers the controller, then polls until the effect shows in the port list, the
 * engine's recorded calls, the service's records or the toasts. The work is asynchronous, so a
 * check that something did not happen is often preceded by a short pause that lets late work
 * arrive. Most expectations come in pairs: what the local list shows, and what the engine was
 * told, since the two may disagree after a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CryptoUtils.h"
#include "common/JsonFields.h"
#include "common/JsonText.h"
#include "http/HttpRequest.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/controller/UnixTime.h"
#include "utils/Macro.h"

namespace app {
namespace {

using testing::EngineCall;
using testing::FakeEngineApi;
using testing::waitFor;

// The binding's form, then the name of its line check, by which a Stop reaches that check alone.
const std::vector<std::string> kBindingKeys = {"user_session", "session_id", "port",   "sn",       "server",
                                               "area",         "ip",         "forward", "sync",     "check_type",
                                               "protocol",     "domain",     "check_id"};

// Shared base of the tests here. The parameterised suites derive from it too, so its helpers must
// stay protected rather than private.
class PortBindingTest : public testing::HomeControllerFixture {
 protected:
  // googletest builds a new fixture for each test, so the sign-in is stored afresh before the body
  // runs and no test depends on an earlier one's session.
  PortBindingTest() { storeSignIn(); }

  // Binds and waits for the outcome.
  bool bind(const std::string& port, SetPortType origin, const BindingSource& source, bool isLoading) {
    // The optional keeps "no outcome yet" apart from "the outcome was false". A wait that runs out
    // records a failure and then returns false, so a caller expecting false still fails through
    // the check below.
    std::optional<bool> result;
    controller().setPortSession(port, origin, source, isLoading, [&](bool bound) { result = bound; });
    // This is an EXPECT because the fatal ASSERT form returns from the function without a value,
    // which does not compile in one that returns bool.
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result.value_or(false);
  }
  // Replaces the engine's answer to later bindings, so a test can call it again between two binds.
  // An answer of nullopt drops the connection, which differs from a reply with a negative code.
  // The lambda holds its own copy because it runs after this call has returned.
  void scriptBinding(std::optional<std::pair<int, std::string>> answer) {
    engine_.script("/api/set_port_session", [answer](const auto&) -> std::optional<std::string> {
      if (!answer) return std::nullopt;
      return FakeEngineApi::reply(answer->first, answer->second, true);
    });
  }
  // Reads the list anew at each call and returns a copy, so a polling lambda must call it again
  // instead of keeping an earlier result. The optional is empty when the list gives no entry for
  // the port.
  std::optional<PortForwardModel> entry(const std::string& port) { return controller().portForwards().entry(port); }
  // Counts requests that reached the engine, including those it refused. A rising count therefore
  // does not mean that a port became free.
  std::size_t frees() const { return engine_.callsTo("/api/del_port_session").size(); }
  // Today-list clean-ups, one per turn of the event loop, until done holds (bounded).
  bool loadUntil(const std::function<bool()>& done) {
    // The clean-up is started before done is looked at, so the turn that ends the wait has started
    // one more. Tests that count frees afterwards first pause until that last one has settled.
    return waitFor([&] {
      controller().updatePortForwardListBindIp({});
      return done();
    });
  }
  // The stored list, with the controller's clock standing at now.
  PortForwardBook& bookAt(std::int64_t now) {
    // A standing clock makes ages exact to the second. Without it the six-hour limit could not be
    // tested at 21599, 21600 and 21601 seconds, because time would pass between setting up the
    // list and restoring it.
    controller().setClock([now] { return now; });
    controller().portForwards().load();
    return controller().portForwards();
  }
  // The area sent to the engine is built from country, state and city, here US-Texas-Austin, while
  // the row's own area, US, is what gets reported. Keeping the two different lets the form test
  // tell which one was used.
  TodayListModel todayRow(const std::string& ip) {
    TodayListModel row;
    const auto l = line(ip);
    row.ip = l.ip, row.sn = l.sn, row.server = l.server, row.forward = l.forward;
    row.country = "US", row.state = "Texas", row.city = "Austin", row.code = "us", row.area = "US";
    row.bind_time = std::to_string(nowSeconds());
    return row;
  }
  // Sets neither a country code nor an area, so the report is expected to carry both empty. The
  // double space in the state is deliberate: the form must read UnitedStates-NewYork-Buffalo,
  // which shows that runs of spaces are removed and not just single ones.
  FavoriteListModel favorite(const std::string& ip) {
    FavoriteListModel fav;
    const auto l = line(ip);
    fav.ip = ip, fav.sn = l.sn, fav.server = l.server, fav.forward = l.forward;
    fav.country = "United States", fav.state = "New  York", fav.city = "Buffalo";
    return fav;
  }
};

// One row per origin. The source number chooses which member of BindingSource is filled and must
// match origin, since nothing in the test checks that they agree.
struct FormCase {
  const char* name;
  SetPortType origin;
  int source;  // 0 line, 1 today row, 2 favourite
  // The area expected in the engine's form: country, state and city joined by hyphens, with the
  // spaces inside them removed.
  std::string area;
  std::string code;
  std::string reportedArea;  // the area the today list records: a new row's, else the row's own
};

// googletest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages. Without it the parameter would appear as a dump of raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because the base is already a googletest fixture. TestWithParam would
// bring in a second Test base.
class BindingFormTest : public PortBindingTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(BindingFormTest, SendsTheFormInOrderWithTheTokenAndNoSessionHeaders) {
  const auto& c = GetParam();
  // These three settings must come back in the form as check_type, protocol and domain, so they
  // are set before the binding is sent.
  controller().extractType.set(0);
  controller().detectHttpController.set("http://");
  controller().detectUrlController.set("127.0.0.1:8080");
  BindingSource source;
  if (c.source == 0) source.line = line("203.0.113.7", "United States", "New York", "New York City");
  if (c.source == 1) source.today = todayRow("203.0.113.7");
  if (c.source == 2) source.favorite = favorite("203.0.113.7");
  ASSERT_TRUE(bind("30001", c.origin, source, false));

  const auto calls = engine_.callsTo("/api/set_port_session");
  ASSERT_EQ(calls.size(), 1u);
  const auto& call = calls.front();
  // Comparing the whole vector fails on a missing, an extra or a reordered key alike. Checking the
  // values alone would not notice a change of order.
  EXPECT_EQ(call.formKeys(), kBindingKeys);
  // The user name travels encrypted, so the test decrypts it before comparing instead of expecting
  // a fixed cipher text.
  EXPECT_EQ(CryptoUtils::brindleDecrypto(call.formValue("user_session")), "demo");
  EXPECT_EQ(call.formValue("session_id"), config().deviceIdentifier().value_or("?"));
  EXPECT_EQ(call.formValue("port"), "30001");
  EXPECT_EQ(call.formValue("area"), c.area);
  EXPECT_EQ(call.formValue("ip"), "203.0.113.7");
  EXPECT_EQ(call.formValue("sync"), "1");
  EXPECT_EQ(call.formValue("check_type"), "0");
  EXPECT_EQ(call.formValue("protocol"), "http://");
  EXPECT_EQ(call.formValue("domain"), "127.0.0.1:8080");
  EXPECT_EQ(call.headers.at("x-quenby-token"), "test-token-1234");
  for (const char* session : {"session-id", "uid", "username", "union-id"}) EXPECT_EQ(call.headers.count(session), 0u) << session;
  // Every origin but a restore reports the binding with the row's country code.
  ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/api/put_tl").empty(); }));
  EXPECT_EQ(sandbox_.recordsOf("/api/put_tl").front().formValue("code"), c.code);
  EXPECT_EQ(sandbox_.recordsOf("/api/put_tl").front().formValue("area"), c.reportedArea);
  if (c.source == 0) {
    // This must be an ASSERT: calling front() on an empty list is undefined behaviour, so the test
    // has to stop here if no row was added.
    ASSERT_FALSE(controller().todayList().empty());
    EXPECT_EQ(controller().todayList().front().area, c.reportedArea) << "the new today row";
  }
}

// Only the favourite expects an empty code and area in the report, as its model carries neither.
// The today case expects US-Texas-Austin in the form but US in the report, which separates the
// composed area from the stored one.
INSTANTIATE_TEST_SUITE_P(
    Origins, BindingFormTest,
    ::testing::Values(FormCase{"line", SetPortType::formProxyList, 0, "UnitedStates-NewYork-NewYorkCity", "us",
                               "UnitedStates-NewYork-NewYorkCity"},
                      FormCase{"today", SetPortType::fromTodayList, 1, "US-Texas-Austin", "us", "US"},
                      FormCase{"favourite", SetPortType::fromFavoriteList, 2, "UnitedStates-NewYork-Buffalo", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One engine answer together with what must follow from it in the list, the toasts, the error log
// and the engine's frees. The origin also decides which source the test fills.
struct ReplyCase {
  const char* name;
  SetPortType origin;
  // In this table the rows with true expect a toast and those with false expect none, so the flag
  // marks whether the outcome is shown to the user.
  bool isLoading;
  std::optional<std::pair<int, std::string>> answer;  // nullopt: the connection drops
  bool bound;
  // The type expected in the list: 1 for a line, 2 for a today row, 3 for a favourite. An empty
  // value means the port must still be free, which the test compares as 0.
  std::optional<std::int64_t> recordedType;
  std::string toast;  // expected toast event, empty for none
  bool freedInEngine;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class BindingReplyTest : public PortBindingTest, public ::testing::WithParamInterface<ReplyCase> {};

// Runs one row of the table. The checks go from the list to the toasts, then to the error log of a
// failed binding, and last to whether the engine was asked to free the port.
TEST_P(BindingReplyTest, RecordsToastsAndLogsByCodeAndOrigin) {
  const auto& c = GetParam();
  scriptBinding(c.answer);
  BindingSource source;
  if (c.origin == SetPortType::formProxyList) source.line = line("203.0.113.9");
  if (c.origin == SetPortType::fromTodayList) source.today = todayRow("203.0.113.9");
  if (c.origin == SetPortType::fromFavoriteList) source.favorite = favorite("203.0.113.9");
  controller().portForwards().load();
  EXPECT_EQ(bind("30002", c.origin, source, c.isLoading), c.bound);

  const auto recorded = entry("30002");
  ASSERT_TRUE(recorded);
  // A missing type and type 0 both count as free here, so the check does not depend on which of
  // them an untouched entry holds.
  EXPECT_EQ(recorded->type.value_or(0), c.recordedType.value_or(0));
  if (c.recordedType) {
    EXPECT_EQ(recorded->bindIP.value_or(""), "203.0.113.9");
  }
  if (!c.toast.empty()) {
    EXPECT_TRUE(toaster_.has(c.toast)) << c.toast;
  }
  // A quiet case still may show and hide the loading indicator, so those two events are let
  // through and anything else fails the test.
  if (c.toast.empty()) {
    for (const auto& e : toaster_.events) EXPECT_TRUE(e == "loading" || e == "dismiss") << e;
  }
  if (!c.bound) {
    ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/log/error").empty(); }));
    // The report carries the binding's form without the session id and the user name.
    const std::string param = sandbox_.recordsOf("/log/error").front().formValue("param");
    // The form normally starts with user_session and session_id. Finding port at position 0 shows
    // that both were taken out and that the order of the rest was kept.
    EXPECT_EQ(param.find("{\"port\":\"30002\""), 0u) << param;
    // One search covers both dropped fields, since "session" is part of user_session and of
    // session_id.
    EXPECT_EQ(param.find("session"), std::string::npos) << param;
  }
  if (c.freedInEngine) {
    ASSERT_TRUE(waitFor([&] { return !engine_.callsTo("/api/del_port_session").empty(); }));
    EXPECT_EQ(engine_.callsTo("/api/del_port_session").front().formValue("port"), "30002");
  } else {
    EXPECT_TRUE(engine_.callsTo("/api/del_port_session").empty());
  }
}

// A refusal that comes from checking the line. Both the table below and the test that keeps an
// earlier binding use it.
const std::pair<int, std::string> kRefreshFailed{-1, "RefreshUserSn failed: connect refused"};

// What decides about a free is whether the engine answered, not whether the binding worked. Codes
// 100, 101 and -1 leave the port alone, while the dropped connection expects a free. With the
// toast on, code 0 expects a success, 100 and 101 an info with the engine's text, and the dropped
// connection an error.
INSTANTIATE_TEST_SUITE_P(
    Codes, BindingReplyTest,
    ::testing::Values(
        ReplyCase{"LineBound", SetPortType::formProxyList, false, std::pair{0, "OK"}, true, 1, "", false},
        ReplyCase{"TodayBoundWithToast", SetPortType::fromTodayList, true, std::pair{0, "OK"}, true, 2,
                  "success:Extract Ip Success", false},
        ReplyCase{"FavouriteBound", SetPortType::fromFavoriteList, true, std::pair{0, "OK"}, true, 3,
                  "success:Extract Ip Success", false},
        ReplyCase{"ForwardEmptyShown", SetPortType::fromTodayList, true, std::pair{100, "Forward Empty"}, false,
                  std::nullopt, "info:Forward Empty", false},
        // A line that fails its check replaces nothing in the engine: the port is left alone.
        ReplyCase{"LocalDetectionFailedKeepsThePort", SetPortType::fromFavoriteList, true,
                  std::pair{101, "Local domain name detection failed"}, false, std::nullopt,
                  "info:Local domain name detection failed", false},
        ReplyCase{"CheckFailedOfARunKeepsThePortQuietly", SetPortType::formProxyList, false, kRefreshFailed, false,
                  std::nullopt, "", false},
        ReplyCase{"SnEmptyKeepsThePort", SetPortType::fromTodayList, false, std::pair{-1, "Sn Empty"}, false,
                  std::nullopt, "", false},
        // Without an answer the engine may hold the port's session all the same.
        ReplyCase{"TransportFailureToastedAndFreed", SetPortType::fromTodayList, true, std::nullopt, false,
                  std::nullopt, "error:Unknown exception", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Binds .9, then tries .10 on the same port and is refused. The entry must still show .9 with type
// 1, and no free may go out, because that would cut a binding that still works.
TEST_F(PortBindingTest, ALineThatFailsItsCheckLeavesThePortWithItsBinding) {
  controller().portForwards().load();
  scriptBinding(std::pair{0, "OK"});
  ASSERT_TRUE(bind("30002", SetPortType::formProxyList, {line("203.0.113.9"), {}, {}}, false));
  scriptBinding(kRefreshFailed);
  EXPECT_FALSE(bind("30002", SetPortType::formProxyList, {line("203.0.113.10"), {}, {}}, false));
  EXPECT_EQ(entry("30002")->bindIP.value_or(""), "203.0.113.9");
  EXPECT_EQ(entry("30002")->type.value_or(-1), 1);
  EXPECT_EQ(frees(), 0u);
}

// An IP belongs to one port at a time when the user binds it. Moving .9 from 30001 to 30004 must
// set 30001 to type 0 and send exactly one free, for 30001.
TEST_F(PortBindingTest, BindingAnIpThatAnotherPortHoldsFreesThatPortInTheEngineToo) {
  controller().portForwards().load();
  scriptBinding(std::pair{0, "OK"});
  ASSERT_TRUE(bind("30001", SetPortType::formProxyList, {line("203.0.113.9"), {}, {}}, false));
  ASSERT_TRUE(bind("30004", SetPortType::formProxyList, {line("203.0.113.9"), {}, {}}, false));
  EXPECT_EQ(entry("30004")->bindIP.value_or(""), "203.0.113.9");
  // The list moved the IP; the engine must stop relaying it on the old port as well.
  ASSERT_TRUE(waitFor([&] { return frees() == 1u; }));
  EXPECT_EQ(engine_.callsTo("/api/del_port_session").front().formValue("port"), "30001");
  EXPECT_EQ(entry("30001")->type.value_or(-1), 0);
  // Binding it again where it already is moves nothing.
  ASSERT_TRUE(bind("30004", SetPortType::formProxyList, {line("203.0.113.9"), {}, {}}, false));
  // Waits until no free is pending before counting. Without this, a wrong second free could still
  // be on its way and the count would pass too early.
  ASSERT_TRUE(waitFor([&] { return controller().engineFrees().idle(); }));
  EXPECT_EQ(frees(), 1u);
}

TEST_F(PortBindingTest, ABindingTheEngineDoesNotAnswerInTimeIsFreedInTheEngine) {
  // The engine may still be checking the line and bind it after all; the list will not show it.
  HttpRequest::settings().engineBindingTimeoutMs = 300;
  // Holding the answer back lets the shortened time limit run out. This is a different failure
  // from a dropped connection: the toast and the logged reason must name the timeout instead of an
  // unknown exception.
  engine_.holdBack("/api/set_port_session");
  controller().portForwards().load();
  EXPECT_FALSE(bind("30002", SetPortType::fromTodayList, {{}, todayRow("203.0.113.9"), {}}, true));
  EXPECT_TRUE(toaster_.has("error:Connection timed out!"));
  // The list shows the port free although the engine may yet bind it. That is why the free below
  // has to follow.
  EXPECT_EQ(entry("30002")->type.value_or(-1), 0);
  ASSERT_TRUE(waitFor([&] { return !engine_.callsTo("/api/del_port_session").empty(); }));
  EXPECT_EQ(engine_.callsTo("/api/del_port_session").front().formValue("port"), "30002");
  ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/log/error").empty(); }));
  EXPECT_EQ(sandbox_.recordsOf("/log/error").front().formValue("reason"), "Connection timed out!");
}

TEST_F(PortBindingTest, ABindingWaitsForTheEngineLongerThanAnyServiceCall) {
  // A slow but working accurate check: the service calls' 20-second limit does not apply.
  EXPECT_GT(HttpRequest::settings().engineBindingTimeoutMs, (15 + 10 + 15) * 1000);
  // Guards the relation between the two limits as well as the 40000 ms floor above, so raising the
  // service limit past the binding limit fails here too.
  EXPECT_GT(HttpRequest::settings().engineBindingTimeoutMs, HttpRequest::settings().timeoutMs);
}

// Binding one IP to two ports in turn must leave a single today row, while the port list moves the
// IP from 30003 to 30004. The row comes from the first binding and the second must not add a
// duplicate.
TEST_F(PortBindingTest, TheSameIpFromTheLineListTwiceAddsOneTodayRow) {
  ASSERT_TRUE(bind("30003", SetPortType::formProxyList, {line("203.0.113.5"), {}, {}}, false));
  ASSERT_TRUE(bind("30004", SetPortType::formProxyList, {line("203.0.113.5"), {}, {}}, false));
  EXPECT_EQ(controller().todayList().size(), 1u);
  EXPECT_EQ(controller().todayList().front().cate.value_or(""), "isp");
  // The IP moved: the first port is free again.
  EXPECT_EQ(entry("30003")->type.value_or(-1), 0);
  EXPECT_EQ(entry("30004")->type.value_or(-1), 1);
}

TEST_F(PortBindingTest, ABindingFindsTheMachinesAddressThatTheStartUpDidNotHave) {
  // The expected address is read from the machine itself, so the test holds on any host. With no
  // address there would be nothing to tell apart from the empty start value, hence the skip.
  const QString machine = getDeviceIP().address.value_or(QString());
  if (machine.isEmpty()) GTEST_SKIP() << "this machine has no address besides loopback";
  // The start-up ran before the network was up.
  controller().deviceIp.set("");
  ASSERT_TRUE(bind("30003", SetPortType::formProxyList, {line("203.0.113.5"), {}, {}}, false));
  EXPECT_EQ(controller().deviceIp(), machine.toStdString());
}

// ---- freeing and the clean-up ----

TEST_F(PortBindingTest, FreePortRecordsFreeOnlyWhenTheEngineAnsweredZero) {
  controller().portForwards().load();
  // Puts the binding straight into the list, without an engine call. The last four positions are
  // the line, today, favourite and used models, and the type says which one matters: 1 a line, 2 a
  // today row, 3 a favourite, 5 a used static IP.
  controller().portForwards().bind({1, "30005", "203.0.113.1", std::to_string(nowSeconds()), "X", line("203.0.113.1"), {}, {}, {}});
  engine_.script("/api/del_port_session", [](const auto&) { return FakeEngineApi::reply(-1, "Port ERROR", false); });
  controller().freePort("30005");
  ASSERT_TRUE(waitFor([&] { return toaster_.has("error:Port ERROR"); }));
  // Read once the error has been shown, so the refusal has been handled by then. The port must
  // stay bound because the engine still relays it.
  EXPECT_EQ(entry("30005")->type.value_or(-1), 1);

  engine_.script("/api/del_port_session", [](const auto&) { return FakeEngineApi::reply(0, "OK", false); });
  controller().freePort("30005");
  ASSERT_TRUE(waitFor([&] { return entry("30005")->type.value_or(-1) == 0; }));
  // Looks in the saved text as well as in the list in memory. An IP left there would come back at
  // the next load.
  EXPECT_EQ(config().preferences().textValue("PortForwardListData").value_or("").find("203.0.113.1"), std::string::npos);
}

TEST_F(PortBindingTest, FreeAllWithAnUnreachableEngineKeepsTheList) {
  controller().portForwards().load();
  controller().portForwards().bind({1, "30006", "203.0.113.2", std::to_string(nowSeconds()), "X", line("203.0.113.2"), {}, {}, {}});
  // The connection drops, so it is unknown whether the engine freed anything. The list must then
  // keep its bindings and not claim free ports.
  engine_.script("/api/freed_proxy_port", [](const auto&) { return std::nullopt; });
  controller().freeAllPort();
  ASSERT_TRUE(waitFor([&] {
    return std::any_of(toaster_.events.begin(), toaster_.events.end(), [](const auto& e) { return e.rfind("error:", 0) == 0; });
  }));
  EXPECT_EQ(entry("30006")->type.value_or(-1), 1);
}

TEST_F(PortBindingTest, CleanUpKeepsStaticBindingsAndFreesStaleOnesOnlyAfterTheEngineDid) {
  controller().portForwards().load();
  LineModel staticLine = line("198.51.100.4");
  // Type 4 has no bind time, so there is no age by which to call it stale. The two lines below
  // have bind time "1", one second after the epoch, which is far past the limit.
  controller().portForwards().bind({4, "30007", "198.51.100.4", std::nullopt, "S", staticLine, {}, {}, {}});
  controller().portForwards().bind({1, "30008", "203.0.113.3", "1", "X", line("203.0.113.3"), {}, {}, {}});
  controller().portForwards().bind({1, "30009", "203.0.113.8", "1", "X", line("203.0.113.8"), {}, {}, {}});
  // Answers by port, so one clean-up meets both outcomes: 30008 is let go and must become type 0,
  // 30009 is refused and must stay type 1.
  engine_.script("/api/del_port_session", [](const auto& call) {
    return FakeEngineApi::reply(call.formValue("port") == "30008" ? 0 : -1, "x", false);
  });
  controller().updatePortForwardListBindIp({});
  // Waits for both requests and for the list to follow the accepted one. The number of requests
  // alone could be reached before the answer for 30008 was handled.
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/del_port_session").size() == 2 && entry("30008")->type == 0; }));
  EXPECT_EQ(entry("30007")->type.value_or(-1), 4);
  EXPECT_EQ(entry("30009")->type.value_or(-1), 1);  // its free was refused
}

TEST_F(PortBindingTest, ACleanUpFreeThatFailsIsRetriedAtEachLoadAndShownOnce) {
  controller().portForwards().load();
  controller().portForwards().bind({1, "30008", "203.0.113.3", "1", "X", line("203.0.113.3"), {}, {}, {}});
  // The handler reads this by reference, so setting it to true later changes the engine's answer
  // without scripting it again.
  bool engineFrees = false;
  engine_.script("/api/del_port_session", [&](const auto&) {
    return FakeEngineApi::reply(engineFrees ? 0 : -1, "Port busy", false);
  });
  // Today-list loads, one after another, until three frees reached the engine.
  ASSERT_TRUE(loadUntil([&] { return frees() >= 3; }));
  // A condition that is never true turns waitFor into a plain pause, here 100 ms, in which frees
  // still under way can finish and show any toast they would wrongly raise.
  waitFor([] { return false; }, 100);
  EXPECT_EQ(std::count(toaster_.events.begin(), toaster_.events.end(), "error:Port busy"), 1);
  EXPECT_EQ(std::count(toaster_.events.begin(), toaster_.events.end(), "loading"), 1) << "retries stay quiet";
  EXPECT_EQ(entry("30008")->type.value_or(-1), 1);

  engineFrees = true;
  ASSERT_TRUE(loadUntil([&] { return entry("30008")->type.value_or(-1) == 0; }));
  // Taken after the list shows the port free. The three further loads must not raise this number,
  // which would mean that the free was still being retried.
  const auto sent = frees();
  for (int load = 0; load < 3; ++load) {
    controller().updatePortForwardListBindIp({});
    waitFor([] { return false; }, 50);
  }
  EXPECT_EQ(frees(), sent) << "a freed port is not freed again";
}

TEST_F(PortBindingTest, FreesTheUserDidNotAskForNeverToastAndAreRetriedUntilTheEngineLetsGo) {
  controller().portForwards().load();
  bool engineFrees = false;
  // Counts refused frees per port, so the test can tell that both ports were retried and not one
  // of them twice. Reading a port that has not been counted yet gives 0, because the map creates
  // the entry.
  std::map<std::string, int> freesWhileRefusing;
  engine_.script("/api/del_port_session", [&](const EngineCall& call) {
    if (!engineFrees) ++freesWhileRefusing[call.formValue("port")];
    return FakeEngineApi::reply(engineFrees ? 0 : -1, "Port busy", false);
  });
  // A binding whose answer never came (the engine may bind it all the same), and a static
  // binding whose IP expired.
  scriptBinding(std::nullopt);
  // The dropped answer leaves the port free in the list but owed to the engine, so a free must be
  // sent and repeated while it is refused.
  EXPECT_FALSE(bind("30030", SetPortType::formProxyList, {line("203.0.113.30"), {}, {}}, false));
  UsedListModel used;
  // Expired one second ago, the smallest step past the limit that whole seconds allow.
  used.ip = "198.51.100.31", used.expired = nowSeconds() - 1;
  controller().portForwards().bind({5, "30031", "198.51.100.31", std::nullopt, "S", {}, {}, {}, used});
  // Unlike a stale line, which stays listed until the engine agrees, an expired static binding
  // leaves the list at once, even though the engine refuses the free here.
  controller()._handleExpiredStaticLine({used});
  ASSERT_TRUE(waitFor([&] { return entry("30031")->type == 0; })) << "the expired binding leaves the list";

  // Both are owed to the engine: later loads free them again until it lets go.
  ASSERT_TRUE(loadUntil([&] { return freesWhileRefusing["30030"] >= 2 && freesWhileRefusing["30031"] >= 2; }));
  engineFrees = true;
  // From here on the engine accepts. Waiting for two more requests leaves room for one free for
  // each of the two ports before the quiet period is measured.
  const auto before = frees();
  ASSERT_TRUE(loadUntil([&] { return frees() >= before + 2; }));
  waitFor([] { return false; }, 100);
  const auto sent = frees();
  for (int load = 0; load < 3; ++load) {
    controller().updatePortForwardListBindIp({});
    waitFor([] { return false; }, 50);
  }
  EXPECT_EQ(frees(), sent) << "a port the engine let go of is not freed again";
  for (const auto& e : toaster_.events) EXPECT_TRUE(e == "loading" || e == "dismiss") << e;
}

TEST_F(PortBindingTest, AnOwedFreeIsDroppedOnceThePortIsBoundAgain) {
  controller().portForwards().load();
  engine_.script("/api/del_port_session", [](const auto&) { return FakeEngineApi::reply(-1, "Port busy", false); });
  scriptBinding(std::nullopt);
  EXPECT_FALSE(bind("30032", SetPortType::formProxyList, {line("203.0.113.32"), {}, {}}, false));
  // The first free must have gone out and been refused before the port is bound again. Otherwise
  // the count of 1 at the end would not show that a retry was dropped.
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/del_port_session").size() == 1; }));
  waitFor([] { return false; }, 50);
  scriptBinding(std::pair{0, "OK"});
  ASSERT_TRUE(bind("30032", SetPortType::formProxyList, {line("203.0.113.33"), {}, {}}, false));
  // This load would repeat an owed free. Since 30032 now holds .33, a retry would cut the new
  // binding, so the successful bind must have cancelled the debt.
  controller().updatePortForwardListBindIp({todayRow("203.0.113.33")});
  waitFor([] { return false; }, 150);
  EXPECT_EQ(engine_.callsTo("/api/del_port_session").size(), 1u) << "the user's new binding was freed";
  EXPECT_EQ(entry("30032")->type.value_or(-1), 1);
}

// ---- restore after sign-in ----

TEST_F(PortBindingTest, RestoreTableWaitsForTheEngineThenRebindsWhatIsStillValid) {
  // The first three entries stand around the limit of 21600 seconds, six hours. Ages 21599 and
  // 21600 are bound again and 21601 is freed, so the limit itself still counts as valid.
  const auto now = nowSeconds();
  auto& book = bookAt(now);
  book.bind({1, "30010", "203.0.113.10", std::to_string(now - 21599), "A", line("203.0.113.10"), {}, {}, {}});
  book.bind({1, "30011", "203.0.113.11", std::to_string(now - 21600), "A", line("203.0.113.11"), {}, {}, {}});
  book.bind({1, "30012", "203.0.113.12", std::to_string(now - 21601), "A", line("203.0.113.12"), {}, {}, {}});
  // A row of the api category is not bound again by the restore, whatever its age. Port 30013 must
  // end as type 0 without a request to the engine.
  TodayListModel api;
  api.cate = "api";
  book.bind({2, "30013", "203.0.113.13", std::nullopt, "A", {}, api, {}, {}});
  UsedListModel expired;
  // Two used IPs that differ in their expiry: one ended a second ago and is freed, the other has
  // none and counts as still valid.
  expired.ip = "198.51.100.1", expired.expired = now - 1;
  UsedListModel open;
  open.ip = "198.51.100.2";
  book.bind({5, "30014", "198.51.100.1", std::nullopt, "S", {}, {}, {}, expired});
  book.bind({5, "30015", "198.51.100.2", std::nullopt, "S", {}, {}, {}, open});
  book.bind({3, "30016", "203.0.113.16", std::nullopt, "A", {}, {}, favorite("203.0.113.16"), {}});
  // The engine serves only from its third status answer on; a refused restore is freed.
  int statusCalls = 0;
  // The first two status answers refuse, so no port may be bound before the third. The later check
  // for exactly 3 also shows that the polling stops at the first good answer.
  engine_.script("/api/get_server_status", [&](const auto&) {
    return FakeEngineApi::reply(++statusCalls >= 3 ? 0 : -1, "x", false);
  });
  engine_.script("/api/set_port_session", [](const auto& call) {
    return FakeEngineApi::reply(call.formValue("port") == "30016" ? -1 : 0, "x", true);
  });
  engine_.script("/api/set_static_port", [](const auto&) { return FakeEngineApi::reply(0, "OK", true); });
  bool finished = false;
  controller().setLastPortsSession({expired}, [&] { finished = true; });
  ASSERT_TRUE(waitFor([&] { return finished; }));

  std::vector<std::string> rebound;
  for (const auto& call : engine_.callsTo("/api/set_port_session")) rebound.push_back(call.formValue("port"));
  // 30016 is in this list because it was tried. The engine refused it, which is why it ends as
  // type 0 further down.
  EXPECT_EQ(rebound, (std::vector<std::string>{"30010", "30011", "30016"}));
  EXPECT_EQ(statusCalls, 3);
  // The used IP without any expiry is bound again through the static pages, without a take.
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/set_static_port").size() == 1; }));
  EXPECT_EQ(engine_.callsTo("/api/set_static_port").front().formValue("port"), "30015");
  EXPECT_TRUE(sandbox_.recordsOf("/api/v3/put_static").empty());
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"30010", 1}, {"30011", 1}, {"30012", 0}, {"30013", 0}, {"30014", 0}, {"30015", 5}, {"30016", 0}};
  for (const auto& [port, type] : expected) EXPECT_EQ(entry(port)->type.value_or(-1), type) << port;
  // Restores are neither reported nor recorded anew.
  EXPECT_TRUE(sandbox_.recordsOf("/api/put_tl").empty());
  // The original bind time must survive. If a restore wrote the current time, each restart would
  // extend the six hours and a line would not grow stale.
  EXPECT_EQ(entry("30010")->bindTime, std::to_string(now - 21599));
}

// Calls the expiry handler directly instead of waiting for the hour. The list must drop the
// binding and the engine must receive exactly one free for it.
TEST_F(PortBindingTest, HourlyExpiryFreesExpiredStaticBindingsInTheEngineToo) {
  auto& book = controller().portForwards();
  book.load();
  UsedListModel used;
  used.ip = "198.51.100.3", used.expired = nowSeconds() - 1;
  book.bind({5, "30017", "198.51.100.3", std::nullopt, "S", {}, {}, {}, used});
  controller()._handleExpiredStaticLine({used});
  ASSERT_TRUE(waitFor([&] { return entry("30017")->type == 0; }));
  EXPECT_EQ(engine_.callsTo("/api/del_port_session").size(), 1u);
}

TEST_F(PortBindingTest, ARestoreOf500EntriesWalksThemAllAndWritesTheListOnce) {
  const auto now = nowSeconds();
  auto& book = bookAt(now);
  // A long run of entries that need no engine call (stale lines, extraction bindings, static
  // IPs), then live lines, half of which the engine refuses.
  TodayListModel api;
  api.cate = "api";
  UsedListModel open;
  PortForwardBook::PortList entries;
  for (int i = 0; i < 500; ++i) {
    const std::string port = std::to_string(31000 + i);
    const std::string ip = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    PortForwardModel entry = freePortEntry(port);
    PortBinding binding{1, port, ip, std::to_string(now - 30000), "A", line(ip), {}, {}, {}};
    if (i >= 400) {
      binding.bindTime = std::to_string(now - 60);
    } else if (i % 4 == 1) {
      binding.type = 2, binding.bindTime = std::nullopt, binding.lineModel = {}, binding.todayListModel = api;
    } else if (i % 4 == 2) {
      binding.type = 5, binding.bindTime = std::nullopt, binding.lineModel = {}, binding.usedListModel = open;
      binding.usedListModel->ip = ip;
    }
    // Fills the entry outside the book, and the finished list goes in with one replace. Binding
    // 500 entries through the book would go through its single-port path each time.
    bindEntry(entry, binding);
    entries.push_back(entry);
  }
  book.replace(entries);
  engine_.script("/api/set_port_session", [](const auto& call) {
    // Even ports are accepted. Ports 31400 to 31499 hold 50 of them, so half of the live lines end
    // up bound.
    return FakeEngineApi::reply(std::stoi(call.formValue("port")) % 2 == 0 ? 0 : -1, "x", true);
  });
  engine_.script("/api/set_static_port", [](const auto&) { return FakeEngineApi::reply(0, "OK", true); });
  int writes = 0;
  // Watching starts after the list was put in place, so the counter covers the restore and not the
  // preparation.
  const auto handle = controller().portForwardList.watch([&](const auto&) { ++writes; });
  bool finished = false;
  controller().setLastPortsSession({}, [&] { finished = true; });
  ASSERT_TRUE(waitFor([&] { return finished; }, 30000));
  // The static IPs go to the static pages all at once, outside the walk.
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/set_static_port").size() == 100; }, 30000));
  waitFor([] { return false; }, 100);
  // The watcher refers to a local counter, so it is removed before the test ends and the counter
  // goes out of scope.
  controller().portForwardList.unwatch(handle);

  EXPECT_EQ(writes, 1) << "a restored static record is not written again";
  EXPECT_EQ(engine_.callsTo("/api/set_port_session").size(), 100u);
  int bound = 0;
  for (const auto& e : controller().portForwardList()) bound += isBound(e) ? 1 : 0;
  EXPECT_EQ(bound, 50 + 100);  // the live lines the engine took, and the static IPs
  // With a single write allowed, that write has to hold the final state. Comparing the saved text
  // with the list shows that nothing changed afterwards without being saved.
  EXPECT_EQ(config().preferences().textValue("PortForwardListData"), toJsonText(writeModelList(controller().portForwardList())));
}

TEST_F(PortBindingTest, TheRestoreTakesItsSnapshotOnceTheEngineServesAndLeavesWhatTheUserChanged) {
  const auto now = nowSeconds();
  auto& book = bookAt(now);
  // Adds a binding aged 60 seconds, well within the limit. The engine handlers below call it as
  // well, to play a user who binds a port while the restore is running.
  const auto live = [&](const std::string& port, const std::string& ip) {
    book.bind({1, port, ip, std::to_string(now - 60), "A", line(ip), {}, {}, {}});
  };
  const auto stale = [&](const std::string& port, const std::string& ip) {
    book.bind({1, port, ip, std::to_string(now - 30000), "A", line(ip), {}, {}, {}});
  };
  live("30040", "203.0.113.40");
  live("30041", "203.0.113.41");
  stale("30042", "203.0.113.42");
  live("30043", "203.0.113.43");
  stale("30044", "203.0.113.44");
  // While the engine starts, the user frees 30040 and binds 30042 anew.
  int statusCalls = 0;
  // The user's changes arrive with the first, refusing answer, before the engine serves. A list
  // copied at the start of the restore would miss them and bind 30040 again.
  engine_.script("/api/get_server_status", [&](const auto&) {
    if (++statusCalls == 1) {
      book.free("30040");
      live("30042", "203.0.113.142");
    }
    return FakeEngineApi::reply(statusCalls >= 2 ? 0 : -1, "x", false);
  });
  // While the first port is re-bound, the user binds 30043 and 30044 anew.
  engine_.script("/api/set_port_session", [&](const EngineCall& call) {
    // By now the restore has its snapshot, with 30043 at .43 and 30044 stale. Both entries then
    // change, so the restore must look at the current entry before it binds or frees a port.
    if (call.formValue("port") == "30041") {
      live("30043", "203.0.113.143");
      live("30044", "203.0.113.144");
    }
    return FakeEngineApi::reply(0, "OK", true);
  });
  bool finished = false;
  controller().setLastPortsSession({}, [&] { finished = true; });
  ASSERT_TRUE(waitFor([&] { return finished; }));

  std::vector<std::string> rebound;
  // Collects addresses instead of ports, since the port alone would not tell an old binding from
  // the user's new one. Only .41 and .142 may appear: .43 was replaced in the meantime, and .143
  // and .144 are the user's own.
  for (const auto& call : engine_.callsTo("/api/set_port_session")) rebound.push_back(call.formValue("ip"));
  EXPECT_EQ(rebound, (std::vector<std::string>{"203.0.113.41", "203.0.113.142"}));
  EXPECT_EQ(entry("30040")->type.value_or(-1), 0);
  for (const auto& [port, ip] : {std::pair{"30042", "203.0.113.142"}, std::pair{"30043", "203.0.113.143"},
                                 std::pair{"30044", "203.0.113.144"}}) {
    EXPECT_EQ(entry(port)->bindIP.value_or(""), ip) << port;
  }
}

// ---- the ApiRecord loop ----

TEST_F(PortBindingTest, TwoApiRecordsAreStoredAsTypeTwoWithoutBindTime) {
  controller().portForwards().load();
  controller().apiRecord();
  // The request has to be pending on the channel before the test can answer it.
  ASSERT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
  ASSERT_TRUE(channel_.answerApiRecord(
      R"([{"port":"30020","bind_ip":"192.0.2.1","country":"US","city":"Texas","Isp":"A&B"},)"
      R"({"port":"30021","bind_ip":"192.0.2.2","country":"DE","city":"Berlin","Isp":"C"}])"));
  ASSERT_TRUE(waitFor([&] { return entry("30021") && entry("30021")->type == 2; }));
  for (const auto& [port, ip] : {std::pair{"30020", "192.0.2.1"}, std::pair{"30021", "192.0.2.2"}}) {
    const auto stored = entry(port);
    EXPECT_EQ(stored->type.value_or(-1), 2);
    EXPECT_EQ(stored->bindIP.value_or(""), ip);
    // These records carry no bind time, so their entries must not be given an invented one.
    EXPECT_FALSE(stored->bindTime);
    ASSERT_TRUE(stored->todayListModel);
    EXPECT_EQ(stored->todayListModel->cate.value_or(""), "api");
    // The today model keeps the address encrypted while bindIP holds it in plain text, so this
    // side is decrypted before the comparison.
    EXPECT_EQ(CryptoUtils::brindleDecrypto(stored->todayListModel->ip), ip);
  }
  EXPECT_EQ(entry("30020")->todayListModel->isp, "A&B");
  // The stored list holds both; a later user binding does not write a stale copy over them.
  controller().portForwards().bind({1, "30022", "203.0.113.22", "1", "X", line("203.0.113.22"), {}, {}, {}});
  // The saved text is searched for the plain addresses after a further binding was written. A
  // write based on an older copy of the list would have lost one or both of them.
  const std::string stored = config().preferences().textValue("PortForwardListData").value_or("");
  EXPECT_NE(stored.find("192.0.2.1"), std::string::npos);
  EXPECT_NE(stored.find("192.0.2.2"), std::string::npos);
}

TEST_F(PortBindingTest, AnApiRecordOfAnIpAUserPortHoldsLeavesThatPortBound) {
  // The engine relays the IP on both ports; the list must not show the user's port free.
  controller().portForwards().load();
  // A user binding of the same IP would take it away from 30001. A record from the engine must
  // not, so afterwards 30001 stays type 1 and 30002 becomes type 2, both with 192.0.2.7.
  controller().portForwards().bind({1, "30001", "192.0.2.7", "1", "X", line("192.0.2.7"), {}, {}, {}});
  controller().apiRecord();
  ASSERT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
  ASSERT_TRUE(channel_.answerApiRecord(R"([{"port":"30002","bind_ip":"192.0.2.7","country":"US","city":"A","Isp":"I"}])"));
  ASSERT_TRUE(waitFor([&] { return entry("30002") && entry("30002")->type == 2; }));
  EXPECT_EQ(entry("30001")->type.value_or(-1), 1);
  EXPECT_EQ(entry("30001")->bindIP.value_or(""), "192.0.2.7");
}

TEST_F(PortBindingTest, AnApiRecordAnsweredAfterTheControllerIsGoneIsDropped) {
  controller().portForwards().load();
  controller().apiRecord();
  ASSERT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
  // Destroys the controller while its request is still open. The answer then arrives for an object
  // that no longer exists.
  controller_.reset();
  ASSERT_TRUE(channel_.answerApiRecord(R"([{"port":"30002","bind_ip":"192.0.2.8","country":"US","city":"A","Isp":"I"}])"));
  // The answer is delivered on a later turn of the event loop; nothing may reach the old controller.
  waitFor([] { return false; }, 200);
  // The stored preferences outlive the controller, so they show whether the late answer was still
  // written anywhere.
  EXPECT_EQ(config().preferences().textValue("PortForwardListData").value_or("").find("192.0.2.8"), std::string::npos);
}

TEST_F(PortBindingTest, TheBalanceLookAfterAnExtractionLeavesTheShownTodayListAsItIs) {
  const sandbox::SandboxLine listed = sandbox_.api().data().catalog().lines().front();
  // Puts the extracted IP into the user's today list beforehand, so that the look can find it and
  // go on to ask for the balance.
  sandbox_.api().data().putToday("demo", {listed, std::to_string(nowSeconds() - 60), "", "api"});
  controller().portForwards().load();
  controller().apiRecord();
  ASSERT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
  // Clears what happened up to here, so the records and events checked below come from handling
  // the answer.
  sandbox_.api().clearRecords();
  hooks_.events.clear();
  ASSERT_TRUE(channel_.answerApiRecord(QString::fromStdString(R"([{"port":"30002","bind_ip":")" + listed.ip +
                                                             R"(","country":"US","city":"A","Isp":"I"}])")));
  // The look finds the IP listed and asks for the balance; the user's list is neither emptied
  // nor shown loading meanwhile.
  const auto balanceAsked = [&] {
    const auto records = sandbox_.api().records();
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.path == "/v3/user/get_ip"; });
  };
  ASSERT_TRUE(waitFor(balanceAsked));
  // Tests for the prefix "today:" at position 0, so one check covers whatever follows it in such
  // an event.
  for (const std::string& event : hooks_.events) EXPECT_NE(event.rfind("today:", 0), 0u) << event;
}

TEST_F(PortBindingTest, ABalanceLookStillUnderWayWhenTheControllerGoesReachesNothing) {
  // The balance follows an extraction only once its IPs are in the today list, which the
  // controller looks up again and again; a restart can end the controller between two looks.
  controller().portForwards().load();
  // The delay of 300 ms opens a window in which the list request has been sent but not answered,
  // and the controller is destroyed inside it.
  sandbox::ScriptedReply slowList;
  slowList.delay = std::chrono::milliseconds(300);
  sandbox_.api().script("/api/get_tl", slowList);
  controller().apiRecord();
  ASSERT_TRUE(waitFor([&] { return channel_.count("ApiRecord") == 1; }));
  // The service has listed the IP already, so the first look finds it and asks for the balance.
  const sandbox::SandboxLine listed = sandbox_.api().data().catalog().lines().front();
  sandbox_.api().data().putToday("demo", {listed, "1700000000", "", "api"});
  sandbox_.api().clearRecords();
  ASSERT_TRUE(channel_.answerApiRecord(QString::fromStdString(R"([{"port":"30002","bind_ip":")" + listed.ip +
                                                             R"(","country":"US","city":"A","Isp":"I"}])")));
  const auto listAsked = [&] {
    const auto records = sandbox_.api().records();
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.path == "/api/get_tl"; });
  };
  // Makes sure the look has really started. Without this wait the controller could go before the
  // request was sent, and the test would pass without covering the case.
  ASSERT_TRUE(waitFor(listAsked));
  controller_.reset();
  // The list's answer and any further look come after the controller is gone.
  waitFor([] { return false; }, 800);
}

}  // namespace
}  // namespace app
