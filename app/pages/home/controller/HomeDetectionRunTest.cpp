// Forward-all and the detection run on the home controller, against the stand-in service and a
// scripted engine API that refuses the lines of chosen ports.
#include <gtest/gtest.h>

#include <algorithm>

#include "CryptoUtils.h"
#include "LineJson.h"
#include "pages/home/controller/EngineReply.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "utils/PlainText.h"

namespace app {
namespace {

using testing::FakeEngineApi;
using testing::waitFor;
using Texts = std::vector<std::string>;

// Registers the recording alerts and UI in place of the real ones, gives the run the 50 ports
// 30000 to 30049, and scripts the engine's bind and free calls. A test steers the engine through
// refusedPorts, stoppedPorts and onBinding, then arms rows, runs them and compares the
// controller's state with what the engine and the service recorded. Those records build up over a
// whole test, so tests with several runs compare against counts taken beforehand.
class DetectionRunTest : public testing::HomeControllerFixture {
 protected:
  DetectionRunTest() {
    registry_.put<HomeAlerts>(testing::borrowed<HomeAlerts>(alerts_));
    registry_.put<RequestUi>(testing::borrowed<RequestUi>(ui_));
    storeSignIn();
    sandbox_.stores_->preferences().setText("BeginPort", "30000");
    sandbox_.stores_->preferences().setText("EndPort", "30049");
    sandbox_.stores_->preferences().setBool("test_first_guide", true);
    controller().detectUrlController.set("probe.test");
    // The script reads the fixture's members at each call, so a test can change them between two
    // runs without scripting the engine again. The order matters: onBinding goes first, so a Stop
    // issued from it comes before the answer, and a port in both sets gets the stop refusal, not
    // the line failure.
    engine_.script("/api/set_port_session", [this](const testing::EngineCall& call) -> std::optional<std::string> {
      const std::string port = call.formValue("port");
      if (onBinding) onBinding(port);
      if (stoppedPorts.count(port)) return FakeEngineApi::reply(-1, EngineReply::kCheckStopped, true);
      if (refusedPorts.count(port)) return FakeEngineApi::reply(-1, "RefreshUserSn failed: line offline", true);
      return FakeEngineApi::reply(0, "OK", true);
    });
    engine_.script("/api/del_port_session",
                   [](const auto&) -> std::optional<std::string> { return FakeEngineApi::reply(0, "OK", false); });
  }

  // Rows on 30000 up, each with a line of its own IP 203.0.113.(i+1).
  std::vector<LastIspLineModel> rows(int count) {
    std::vector<LastIspLineModel> made;
    for (int i = 0; i < count; ++i) made.emplace_back(std::to_string(30000 + i), line(ipOf(i)));
    return made;
  }
  static std::string ipOf(int row) { return "203.0.113." + std::to_string(row + 1); }
  // Waits for both conditions, the detecting flag down and phase 2. A timeout inside this helper
  // marks the test as failed but returns only from the helper, so the calling test carries on with
  // its own checks.
  void runToTheEnd() {
    controller().startExtraction();
    ASSERT_TRUE(waitFor([&] { return !controller().isDetecting() && controller().detectPhase == 2; }, 20000));
  }
  // Packs each row into one number, detectState times ten plus detectResult. State 2 with result 1
  // gives 21, a row that passed; state 2 with result 0 gives 20, a row that failed; 30 is a row
  // that was stopped.
  std::vector<std::int64_t> states() {
    std::vector<std::int64_t> found;
    for (const auto& row : controller().pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
    return found;
  }
  // Holds one entry per return request, not per IP: two failed rows returned together appear as a
  // single comma-joined string. The size therefore counts requests.
  Texts returned() const {
    Texts ips;
    for (const auto& r : sandbox_.recordsOf("/check/return")) ips.push_back(r.formValue("ips"));
    return ips;
  }
  // Lists the ports in the order the engine was asked to bind them, over all runs of the test so
  // far, refused bindings included.
  Texts bindingPorts() const {
    Texts ports;
    for (const auto& call : engine_.callsTo("/api/set_port_session")) ports.push_back(call.formValue("port"));
    return ports;
  }
  boost::json::array catalogueLines(std::size_t n, std::size_t from) {
    boost::json::array lines;
    const auto& all = sandbox_.api().data().catalog().lines();
    for (std::size_t i = from; i < from + n; ++i) {
      lines.push_back(sandbox::lineJson(all[i], sandbox_.api().data().cipher(), sandbox_.api().data().forwardAddress()));
    }
    return lines;
  }
  // Looks in the events of ui_, where toasts carry the prefix "toast:". The messages checked
  // through toaster_ are recorded separately with the prefix "info:".
  bool hasToast(const std::string& message) const {
    return std::find(ui_.events.begin(), ui_.events.end(), "toast:" + message) != ui_.events.end();
  }
  // Rows hold their IP enciphered, so it has to be deciphered before it is compared with a plain
  // address.
  std::string rowIp(std::size_t row) { return decipheredOrEmpty(controller().pendingLines().at(row).line.ip); }

  testing::RecordingAlerts alerts_;
  // Ports whose binding the engine answers with -1 and a line failure, unless the port is in
  // stoppedPorts too.
  std::set<std::string> refusedPorts;
  // Ports whose check the engine ends when asked to stop it, before it passes.
  std::set<std::string> stoppedPorts;
  // Called at the start of every binding, before its answer is chosen, which lets a test act while
  // that row is under way. Nothing is called while it is empty.
  std::function<void(const std::string& port)> onBinding;
};

// Five rows with the second and fourth refused must give 3 available and 2 unavailable, and the
// run must go on past each failure. The two failed IPs go back in one request, not one request
// each.
TEST_F(DetectionRunTest, ARunBindsEachRowInTurnCountsReportsAndReturnsTheFailedOnce) {
  refusedPorts = {"30001", "30003"};
  controller().detectUrlController.set("probe.test");
  ASSERT_TRUE(controller().armDetection(rows(5)));
  EXPECT_TRUE(controller().stopEnabled());
  runToTheEnd();

  EXPECT_EQ(bindingPorts(), (Texts{"30000", "30001", "30002", "30003", "30004"}));
  EXPECT_EQ(states(), (std::vector<std::int64_t>{21, 20, 21, 20, 21}));
  EXPECT_EQ(controller().availableCount(), 3);
  EXPECT_EQ(controller().unavailableCount(), 2);
  EXPECT_EQ(controller().testRecordAvailableCount(), 3);
  EXPECT_EQ(controller().testRecordLines().size(), 5u);
  EXPECT_FALSE(controller().startEnabled());
  ASSERT_TRUE(waitFor([&] { return !returned().empty(); }));
  // The service records the return before the controller has handled its answer, so failedIps may
  // still hold the two IPs at this point and has to be waited for.
  EXPECT_TRUE(waitFor([&] { return controller().failedIps.empty(); })) << toaster_.events.back();
  EXPECT_EQ(returned(), (Texts{ipOf(1) + "," + ipOf(3)}));
  EXPECT_EQ(controller().portForwards().entry("30002")->type.value_or(-1), 1);

  // Each of the five rows is logged here, passed or failed, with result "1" for a pass and "0" for
  // a failure.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v2/log/tiqu").size() == 5; }));
  Texts results;
  for (const auto& r : sandbox_.recordsOf("/v2/log/tiqu")) results.push_back(r.formValue("result"));
  std::sort(results.begin(), results.end());  // the reports travel side by side
  EXPECT_EQ(results, (Texts{"0", "0", "1", "1", "1"}));
  // Only the two refused rows are reported as unavailable.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v2/log/unavailable").size() == 2; }));
  const auto report = sandbox_.recordsOf("/v2/log/unavailable").front();
  // The names are compared as a sequence, so the order of the form fields is checked as well as
  // their presence.
  Texts keys;
  for (const auto& field : report.form) keys.push_back(field.name);
  EXPECT_EQ(keys, (Texts{"area", "port", "sn", "server", "ip", "forward", "sync", "operator", "pool_tag", "check_url",
                         "check_type", "linetype"}));
  EXPECT_EQ(report.formValue("port"), "30001");
  // Compared with the row's IP without deciphering either side: the report carries the IP in the
  // form the row holds it.
  EXPECT_EQ(report.formValue("ip"), controller().pendingLines()[1].line.ip);
  EXPECT_EQ(report.formValue("area"), "--");
  EXPECT_EQ(report.formValue("check_url"), "probe.test");
  EXPECT_EQ(report.formValue("check_type"), "1");
  EXPECT_EQ(report.formValue("linetype"), "0");
  // The finish step reloads the lines and the balance.
  EXPECT_TRUE(waitFor([&] { return !controller().lineList().empty(); }));
}

// The engine gets extractType as it is, while the log gets its inverse: type 0 binds with
// check_type "0" and logs checktype "1". The log's domaintype is "0" for either default host and
// "1" for a typed one, whatever the type.
TEST_F(DetectionRunTest, TheExtractionLogInvertsTheModeAndNamesTheDefaultHosts) {
  struct Case {
    int extractType;
    std::string host;
    std::string bindingCheckType, checktype, domaintype;
  };
  const Case cases[] = {
      {0, HomePageController::kFirstDefaultHost, "0", "1", "0"},
      {1, HomePageController::kSecondDefaultHost, "1", "0", "0"},
      {1, "typed.test", "1", "0", "1"},
      {0, "typed.test:8080", "0", "1", "1"},
  };
  // Index of the record the current case will add. Records are not cleared between cases, so the
  // case with logged at 2 waits for a total of 3 and then reads index 2.
  std::size_t logged = 0;
  for (const auto& c : cases) {
    controller().extractType.set(c.extractType);
    controller().detectUrlController.set(c.host);
    ASSERT_TRUE(controller().armDetection(rows(1)));
    runToTheEnd();
    ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v2/log/tiqu").size() == logged + 1; }));
    const auto log = sandbox_.recordsOf("/v2/log/tiqu").at(logged++);
    EXPECT_EQ(engine_.callsTo("/api/set_port_session").back().formValue("check_type"), c.bindingCheckType) << c.host;
    EXPECT_EQ(log.formValue("checktype"), c.checktype) << c.host;
    EXPECT_EQ(log.formValue("domaintype"), c.domaintype) << c.host;
    EXPECT_EQ(log.formValue("domainurl"), c.host);
  }
}

TEST_F(DetectionRunTest, StopDuringTheThirdRowEndsItsCheckKeepsItsPortAndStopsTheRest) {
  // The engine ends the check under way and refuses the binding; or the check had passed
  // before the stop reached it, and the engine bound the line.
  struct Case {
    const char* engineAnswers;
    bool bound;
    // Expected value of states() after the run, one number per row.
    std::vector<std::int64_t> states;
    Texts returned;
    // IP that the port list must show for 30002 after the run: the earlier line if the binding was
    // stopped, the new one if it went through.
    std::string listShows;
  } cases[] = {
      {"the stop refusal", false, {21, 20, 30, 30, 30, 30, 30, 30, 30, 30}, {ipOf(1), ipOf(2)}, "198.51.100.9"},
      {"bound", true, {21, 20, 21, 30, 30, 30, 30, 30, 30, 30}, {ipOf(1)}, ipOf(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineAnswers);
    // Taken before the run because the second case sees the calls of the first as well. The checks
    // below use only what was added after these counts.
    const auto binds = engine_.callsTo("/api/set_port_session").size();
    const auto stopsBefore = engine_.callsTo("/api/stop_port_check").size();
    const auto returns = returned().size();
    // Puts an earlier line on 30002 at the start of each case, so that a stopped binding has
    // something to keep and a completed one has something to replace.
    controller().portForwards().bind({1, "30002", "198.51.100.9", "1700000000", "Austin", line("198.51.100.9"), {}, {}, {}});
    refusedPorts = {"30001"};
    // With no stopped port the engine answers the third binding with success although Stop was
    // called during it, which plays the check that passed before the stop arrived.
    stoppedPorts = c.bound ? std::set<std::string>{} : std::set<std::string>{"30002"};
    // Stopping from within the engine's handling of 30002 makes the third row the one under way
    // every time, with no dependence on timing.
    onBinding = [this](const std::string& port) {
      if (port == "30002") controller().stopDetection();
    };
    ASSERT_TRUE(controller().armDetection(rows(10)));
    runToTheEnd();
    EXPECT_EQ(states(), c.states);
    // Rows 30000, 30001 and 30002 reach the engine; the seven after them must never be bound.
    EXPECT_EQ(engine_.callsTo("/api/set_port_session").size() - binds, 3u);
    // Waits for engineFrees to go idle first, so that the check below for del_port_session calls
    // does not pass merely because one is still on its way.
    ASSERT_TRUE(waitFor([&] { return controller().engineFrees().idle(); }));
    // The stop may reach the engine after the binding's answer has come back.
    ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/stop_port_check").size() > stopsBefore; }));
    const auto stops = engine_.callsTo("/api/stop_port_check");
    // The stop names the check that was under way, so that no later binding of the port is
    // stopped by it (each binding's check has a name of its own).
    const auto bindings = engine_.callsTo("/api/set_port_session");
    // Bindings are counted from zero within this case, so binds + 2 is the third one, the row on
    // 30002.
    const std::string stoppedCheck = bindings.at(binds + 2).formValue("check_id");
    ASSERT_EQ(bindings.at(binds + 2).formValue("port"), "30002");
    EXPECT_FALSE(stoppedCheck.empty());
    EXPECT_NE(stoppedCheck, bindings.at(binds + 1).formValue("check_id"));
    for (auto i = stopsBefore; i < stops.size(); ++i) {
      EXPECT_EQ(stops[i].formValue("port"), "30002");
      EXPECT_EQ(stops[i].formValue("check_id"), stoppedCheck);
    }
    EXPECT_TRUE(engine_.callsTo("/api/del_port_session").empty()) << "a Stop frees no port";
    EXPECT_EQ(*controller().portForwards().entry("30002")->bindIP, c.listShows);
    const auto& stopped = controller().pendingLines()[2];
    // keptIp names the earlier line that stays on a port whose binding was stopped. It is empty
    // when the new line was bound, as nothing was kept.
    EXPECT_EQ(stopped.keptIp, c.bound ? "" : "198.51.100.9");
    EXPECT_EQ(controller().pendingLines()[5].keptIp, "") << "a port free before the run keeps nothing";
    EXPECT_FALSE(controller().stopEnabled());
    // The stopped row's line was never bound: it goes back with the failed one.
    ASSERT_TRUE(waitFor([&] { return returned().size() == returns + 1; }));
    EXPECT_EQ(returned().back(), joined(c.returned));
    // The test record covers all ten rows, the stopped ones included, while its available count
    // takes only those that passed: 30000 alone, or 30000 and 30002 when the third was bound.
    EXPECT_EQ(controller().testRecordLines().size(), 10u);
    EXPECT_EQ(controller().testRecordAvailableCount(), c.bound ? 2 : 1);
  }
  for (const auto& record : sandbox_.recordsOf("/log/error")) {
    EXPECT_EQ(record.formValue("reason").find("Binding cancelled"), std::string::npos) << "a stop is no error";
  }
}

// A run of a single row offers no Stop, and calling stopDetection anyway must change nothing. The
// row still passes.
TEST_F(DetectionRunTest, OneRowRunsOnceCannotBeStoppedAndAnUnusableHostStartsNothing) {
  ASSERT_TRUE(controller().armDetection(rows(1)));
  EXPECT_FALSE(controller().stopEnabled());
  EXPECT_EQ(alerts_.events, (Texts{"detection"}));

  // A host typed with a scheme and a trailing slash is turned down before anything is bound. The
  // armed row survives the refusal, so correcting the host and starting again runs it without
  // arming anew.
  controller().detectUrlController.set("http://probe.test/");
  controller().startExtraction();
  EXPECT_TRUE(toaster_.has("info:The domain name you entered is not in the correct format, please try again!"));
  EXPECT_TRUE(controller().startEnabled());
  EXPECT_FALSE(controller().isDetecting());

  controller().detectUrlController.set("probe.test");
  controller().startExtraction();
  // The second start falls into the run already begun and must be ignored; otherwise port 30000
  // would show up twice in the bindings.
  controller().startExtraction();
  controller().stopDetection();
  EXPECT_FALSE(controller().isCancelDetection);
  ASSERT_TRUE(waitFor([&] { return controller().detectPhase == 2; }));
  EXPECT_EQ(bindingPorts(), (Texts{"30000"}));
  EXPECT_EQ(states(), (std::vector<std::int64_t>{21}));
}

TEST_F(DetectionRunTest, ArmingDuringARunIsRefusedAndItsDialogShowsAgain) {
  // Holding back the engine's answer keeps the run in its first binding, so that the calls below
  // surely meet a run in progress.
  engine_.holdBack("/api/set_port_session");
  ASSERT_TRUE(controller().armDetection(rows(3)));
  controller().startExtraction();
  ASSERT_TRUE(waitFor([&] { return bindingPorts().size() == 1; }));
  auto replacement = rows(1);
  // The refused arming returns false and leaves the three rows of the current run in place, yet
  // the dialog event is recorded a second time.
  EXPECT_FALSE(controller().armDetection(replacement));
  EXPECT_EQ(controller().pendingLines().size(), 3u);
  EXPECT_FALSE(controller().startEnabled());
  EXPECT_EQ(alerts_.events, (Texts{"detection", "detection"}));
  // Starting a batch from here must not reach the engine either: the held binding stays the only
  // one.
  controller().batchISPExtraction();
  EXPECT_EQ(bindingPorts().size(), 1u);
}

// Three return requests are expected in all: the first row's IP, refused by the service; the same
// IP again; and then the IP that fails in the second run.
TEST_F(DetectionRunTest, AFailedReturnIsKeptAndSentAgainAtTheNextStart) {
  refusedPorts = {"30000"};
  sandbox::ScriptedReply refusal;
  // With times at 1 the refusal meets only the first return, so the repeated one can succeed.
  refusal.code = 500, refusal.msg = "return refused", refusal.times = 1;
  sandbox_.api().script("/check/return", refusal);
  ASSERT_TRUE(controller().armDetection(rows(2)));
  runToTheEnd();
  ASSERT_TRUE(waitFor([&] { return hasToast("return refused"); }));
  EXPECT_EQ(controller().failedIps, (Texts{ipOf(0)}));

  // Other lines: a line that fails on the port that already carries it stays in use there.
  refusedPorts = {"30001"};
  ASSERT_TRUE(controller().armDetection({LastIspLineModel("30000", line(ipOf(4))), LastIspLineModel("30001", line(ipOf(5)))}));
  // failedIps is already empty when armDetection returns, before the run starts. The IP left over
  // from the first run thus goes out in a request of its own and does not mix with the failures of
  // the new run.
  EXPECT_TRUE(controller().failedIps.empty());
  runToTheEnd();
  ASSERT_TRUE(waitFor([&] { return returned().size() >= 3; }));
  // The condition never holds, so this is a plain pause. It gives a surplus return time to arrive
  // before the exact comparison below.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(returned(), (Texts{ipOf(0), ipOf(0), ipOf(5)}));
}

// The row counts as failed, state 20, but failing alone is not enough to give an IP back: the port
// must also be known to be free of it. Here the free gets no answer, so nothing is returned.
TEST_F(DetectionRunTest, AnIpWhosePortMayStillRelayIsNotReturned) {
  // The binding gets no answer and the free that follows fails: the engine may relay the line.
  engine_.script("/api/set_port_session", [](const auto&) -> std::optional<std::string> { return std::nullopt; });
  engine_.script("/api/del_port_session", [](const auto&) -> std::optional<std::string> { return std::nullopt; });
  ASSERT_TRUE(controller().armDetection(rows(1)));
  runToTheEnd();
  ASSERT_TRUE(waitFor([&] { return engine_.callsTo("/api/del_port_session").size() == 1; }));
  // A pause whose condition never holds, so that a return sent by mistake would be recorded before
  // the check for none.
  waitFor([] { return false; }, 500);
  EXPECT_EQ(states(), (std::vector<std::int64_t>{20}));
  EXPECT_TRUE(returned().empty());
}

// Only failed rows are run again, each on a line drawn from the front of the shown list. A row
// takes the new line if it binds; if not, it keeps its old one and the new line is returned.
TEST_F(DetectionRunTest, GetProxyAgainRebindsTheFailedRowsOnFreshLines) {
  refusedPorts = {"30001", "30003"};
  ASSERT_TRUE(controller().armDetection(rows(5)));
  EXPECT_FALSE(controller().canExtractAgain());
  runToTheEnd();
  // Waits for the reload at the end of the run, because the lines at index 0 to 2 are needed
  // below, and for the first return, so that the next one can be told apart by count.
  ASSERT_TRUE(waitFor([&] { return controller().lineList().size() > 3 && returned().size() == 1; }));
  ASSERT_TRUE(controller().canExtractAgain());

  refusedPorts = {"30003"};
  const auto tiqu = sandbox_.recordsOf("/v2/log/tiqu").size();
  // Copied before the second run, since the controller's list is loaded again when a run ends and
  // the expected lines could no longer be looked up there.
  const auto lines = controller().lineList();
  controller().extractFailedAgain();
  EXPECT_TRUE(controller().stopEnabled());
  ASSERT_TRUE(waitFor([&] { return controller().detectPhase == 2 && !controller().isDetecting(); }));
  EXPECT_EQ(states(), (std::vector<std::int64_t>{21, 21, 21, 20, 21}));
  // Row 1 is the first failed row and gets lines[0]. Row 3 tries lines[1], is refused again, and
  // so lines[1] is the IP returned below.
  EXPECT_EQ(rowIp(1), decipheredOrEmpty(lines[0].ip));
  EXPECT_EQ(rowIp(3), ipOf(3));  // failed again: the row keeps its line
  EXPECT_EQ(controller().availableCount(), 4);
  EXPECT_EQ(controller().unavailableCount(), 1);
  EXPECT_EQ(controller().testRecordAvailableCount(), 4);
  ASSERT_TRUE(waitFor([&] { return returned().size() == 2; }));
  EXPECT_EQ(returned().back(), decipheredOrEmpty(lines[1].ip));
  // Running the failed rows again adds no extraction log and no unavailable report, though 30003
  // failed a second time: the two reports are those of the first run.
  EXPECT_EQ(sandbox_.recordsOf("/v2/log/tiqu").size(), tiqu);
  EXPECT_TRUE(sandbox_.recordsOf("/v2/log/unavailable").size() == 2);

  // No line that a row or a port holds is drawn again.
  ASSERT_TRUE(waitFor([&] { return !controller().lineList().empty(); }));
  refusedPorts = {};
  controller().extractFailedAgain();
  ASSERT_TRUE(waitFor([&] { return controller().detectPhase == 2 && !controller().isDetecting(); }));
  // Row 1 holds lines[0], and lines[1] failed in the previous run and went back, so the next draw
  // is lines[2].
  EXPECT_EQ(rowIp(3), decipheredOrEmpty(lines[2].ip));
  EXPECT_FALSE(controller().canExtractAgain());
}

// All three rows fail at first. In the second run 30000 is refused once more and stays at 20,
// while the Stop during 30001 puts that row and the unreached 30002 at 30.
TEST_F(DetectionRunTest, StoppingAReTestStopsOnlyTheRowsItHasNotReached) {
  refusedPorts = {"30000", "30001", "30002"};
  ASSERT_TRUE(controller().armDetection(rows(3)));
  runToTheEnd();
  ASSERT_TRUE(waitFor([&] { return !controller().lineList().empty(); }));
  // Set only after the first run, which binds 30001 too and would otherwise be stopped there.
  onBinding = [this](const std::string& port) {
    if (port == "30001") controller().stopDetection();
  };
  // 30001 is still in refusedPorts, but the script looks at stoppedPorts first, so the engine
  // answers that the check was stopped.
  stoppedPorts = {"30001"};
  controller().extractFailedAgain();
  ASSERT_TRUE(waitFor([&] { return controller().detectPhase == 2 && !controller().isDetecting(); }));
  // The row under test when Stop came stops with the rows not reached.
  EXPECT_EQ(states(), (std::vector<std::int64_t>{20, 30, 30}));
  EXPECT_TRUE(controller().canExtractAgain());

  // With no line to draw from, running the rows again starts nothing and tells the user so.
  controller().lineList.set({});
  controller().extractFailedAgain();
  EXPECT_TRUE(toaster_.has("info:Line is refreshing"));
  EXPECT_FALSE(controller().isDetecting());
}

// The run has 50 ports and the shown list 20 lines, so 30 are asked for. The balance of 1000 is
// set high enough not to limit the run.
TEST_F(DetectionRunTest, ForwardAllFetchesWhatTheShownListLacksAheadOfIt) {
  controller().ipsNumber.set(1000);
  std::vector<LineModel> shown;
  for (int i = 0; i < 20; ++i) shown.push_back(line("198.51.100." + std::to_string(i + 1)));
  controller().lineList.set(shown);
  sandbox::ScriptedReply fetched;
  fetched.code = 0, fetched.data = catalogueLines(30, 200), fetched.times = 1;
  sandbox_.api().script("/api/v2/get_line_list", fetched);

  controller().startForwardAllPort();
  ASSERT_TRUE(waitFor([&] { return controller().pendingLines().size() == 50; }));
  EXPECT_EQ(sandbox_.recordsOf("/api/v2/get_line_list").back().formValue("num"), "30");
  const auto& rowsArmed = controller().pendingLines();
  const auto& catalogue = sandbox_.api().data().catalog().lines();
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(rowsArmed[i].port, std::to_string(30000 + i));
    // Fetched lines take rows 0 to 29 and the shown ones follow in their own order: row 30, on
    // port 30030, carries the first shown line.
    const std::string expected = i < 30 ? catalogue[200 + i].ip : "198.51.100." + std::to_string(i - 30 + 1);
    EXPECT_EQ(decipheredOrEmpty(rowsArmed[i].line.ip), expected) << i;
  }
  EXPECT_EQ(alerts_.events, (Texts{"detection"}));
}

// Seven lines are shown for ten ports, and the fetch brings only the same seven. Without the
// repeats and the line that 30100 carries, six rows remain, fewer than the ports asked for.
TEST_F(DetectionRunTest, ForwardAllArmsEachLineOnceAndNoneThatAPortOutsideTheRunCarries) {
  controller().ipsNumber.set(1000);
  controller().portForwards().load();
  // A port outside the run's ports carries the fourth line.
  const std::string carried = "198.51.100.4";
  controller().portForwards().bind({1, "30100", carried, "1700000000", "Austin", line(carried), {}, {}, {}});
  std::vector<LineModel> shown;
  for (int i = 0; i < 7; ++i) shown.push_back(line("198.51.100." + std::to_string(i + 1)));
  controller().lineList.set(shown);
  // The fetch of the missing lines brings the same seven again, as a short list does.
  boost::json::array again;
  for (const auto& l : shown) {
    boost::json::object json = l.toJson();
    again.push_back(json);
  }
  sandbox::ScriptedReply fetched;
  fetched.code = 0, fetched.data = again, fetched.times = 1;
  sandbox_.api().script("/api/v2/get_line_list", fetched);

  controller().forwardAllPortRequest(10, 30000);
  ASSERT_TRUE(waitFor([&] { return !controller().pendingLines().empty(); }));
  std::vector<std::string> armed;
  for (const auto& row : controller().pendingLines()) armed.push_back(decipheredOrEmpty(row.line.ip));
  EXPECT_EQ(armed, (Texts{"198.51.100.1", "198.51.100.2", "198.51.100.3", "198.51.100.5", "198.51.100.6",
                          "198.51.100.7"}));
  // Ports are given out without gaps: leaving out the fourth line does not leave out 30003, so six
  // rows end at 30005.
  EXPECT_EQ(controller().pendingLines().back().port, "30005");
}

// With 60 lines and 50 ports, the balance of 30 sets the limit. The dialog gets both numbers, the
// 30 possible and the 50 wanted, and no row is armed until the user accepts.
TEST_F(DetectionRunTest, ABalanceBelowThePortsOffersTheSmallerRun) {
  controller().ipsNumber.set(30);
  std::vector<LineModel> shown;
  for (int i = 0; i < 60; ++i) shown.push_back(line("198.51.100." + std::to_string(i + 1)));
  controller().lineList.set(shown);
  controller().getExtractedIpsNumber();
  EXPECT_EQ(controller().extractableIpsNumber(), 30);
  controller().startForwardAllPort();
  ASSERT_EQ(alerts_.events, (Texts{"insufficient:30:50"}));
  EXPECT_TRUE(controller().pendingLines().empty());
  // Accepts the offer in the recorded dialog, which arms the smaller run on the first 30 ports,
  // 30000 to 30029.
  alerts_.extract();
  ASSERT_EQ(controller().pendingLines().size(), 30u);
  EXPECT_EQ(controller().pendingLines().front().port, "30000");
  EXPECT_EQ(controller().pendingLines().back().port, "30029");
}

// The balance is queried before anything else: 0 leads to the recharge dialog with the ISP payment
// page, 1000 to the detection dialog, and a failed query to a toast and no dialog.
TEST_F(DetectionRunTest, TheMenusForwardAllAsksForTheBalanceFirst) {
  const auto pay = config().getLoginModel()->pay_url;
  // pay_url can be absent from the login data; the dialog is then expected to get an empty page
  // address.
  const std::string ispPay = pay ? pay->isp : "";
  struct Case {
    std::optional<int> balance;  // nullopt: the query fails
    Texts events;
  };
  // The failure last: it moves the service to its second host, which this test lacks.
  const Case cases[] = {
      {0, {"recharge:" + ispPay}},
      {1000, {"detection"}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) {
    alerts_.events.clear();
    sandbox::ScriptedReply reply;
    reply.times = 1;
    if (c.balance) {
      reply.code = 0, reply.data = boost::json::object{{"ip_num", *c.balance}};
    } else {
      reply.code = 500, reply.msg = "balance unavailable";
    }
    sandbox_.api().script("/v3/user/get_ip", reply);
    // Earlier queries stay on record, so the wait below looks for one more than were there before
    // this case.
    const auto asked = sandbox_.recordsOf("/v3/user/get_ip").size();
    controller().forwardAllPortFromMenu();
    ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v3/user/get_ip").size() > asked; }))
        << (ui_.events.empty() ? "" : ui_.events.back()) << " " << sandbox_.recordsOf("/log/operate").size();
    // When no dialog is expected this wait runs its full, shorter time, giving a wrong one the
    // chance to appear. The result is not needed, as the next line compares the events themselves.
    waitFor([&] { return !alerts_.events.empty(); }, c.events.empty() ? 800 : 10000);
    EXPECT_EQ(alerts_.events, c.events) << (c.balance ? *c.balance : -1);
  }
  EXPECT_TRUE(hasToast("balance unavailable"));
  // These rows come from the case with a balance of 1000; the failed query after it leaves them
  // armed.
  EXPECT_EQ(controller().pendingLines().size(), 50u);
  const auto clicks = [&] {
    const auto logged = sandbox_.recordsOf("/log/operate");
    return std::count_if(logged.begin(), logged.end(),
                         [](const auto& r) { return r.formValue("operate") == "click_forward_all_port"; });
  };
  // Every use of the menu is logged as a click, including the ones that ended in a recharge or a
  // failed query, hence three.
  EXPECT_TRUE(waitFor([&] { return clicks() == 3; }));
}

}  // namespace
}  // namespace app
