/*
 * Checks the shared state through its public calls: sign-out, trimming, the record queue, and
 * above all the outcome of a line check that meets frees and stops. These meetings are replayed in
 * sequence on one thread, with each case's actions placed before or after beginCheck, so the
 * results don't depend on timing. A fresh EngineState per case keeps counters from carrying over.
 */
#include "newProxy/EngineState.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

// A session unequal to Session{}, the value an unbound port holds; sn is what later checks tell it
// by.
Session boundSession(const std::string& sn) {
  Session s;
  s.Sn = sn;
  s.Server = "s9";
  s.ForwardIp = "127.0.0.1";
  s.ForwardPort = 1080;
  s.Deduction = "1";
  return s;
}

TEST(EngineState, StopEmptiesEverySessionKeepsPortsAndSetsPlaceholder) {
  EngineState state;
  state.storeAccount({"alice", "pw", "u42", "Quenby", "127.0.0.1", "r", "l", "false"});
  state.storeSession(30000, boundSession("a1"));
  state.storeSession(30001, Session{});
  state.stop("654321");
  EXPECT_EQ(state.portSessions.size(), 2u);
  EXPECT_EQ(state.lookupSession(30000), Session{});
  EXPECT_EQ(state.lookupSession(30001), Session{});
  const EngineAccount account = state.account();
  EXPECT_EQ(account.username, "");
  EXPECT_EQ(account.session, "");
  EXPECT_EQ(account.password, "654321");
  // Sign-out touches only the user, session and password, so the start's other values stay.
  EXPECT_EQ(account.flavourCode, "Quenby");
}

TEST(EngineState, StopBeforeStartLeavesEmptyTableAndPlaceholder) {
  EngineState state;
  state.stop("123456");
  // stop resets existing entries and creates none, so the table stays empty.
  EXPECT_TRUE(state.portSessions.empty());
  EXPECT_EQ(state.account().password, "123456");
  EXPECT_EQ(state.account().debug, "false");
}

TEST(EngineState, RestartAndStartTrimWhiteSpace) {
  EngineState state;
  state.storeAccount({.username = " ", .password = "\tpw\n", .session = "s", .flavourCode = " Quenby ",
                      .server = "127.0.0.1 ", .resDomain = "r", .loginDomain = "l", .debug = " true "});
  EXPECT_EQ(state.account().username, "");  // a user of one blank is stored empty
  EXPECT_EQ(state.account().password, "pw");
  EXPECT_EQ(state.account().flavourCode, "Quenby");
  // The flag is compared after trimming, so " true " switches debug on.
  EXPECT_TRUE(state.debugOn());
  state.restart("  bob ", " secret\t", " sess ");
  const EngineAccount account = state.account();
  EXPECT_EQ(account.username, "bob");
  EXPECT_EQ(account.password, "secret");
  EXPECT_EQ(account.session, "sess");
}

TEST(EngineState, ForwardRecordsComeBackInOrderAndOnce) {
  EngineState state;
  state.appendForwardRecord({"30000", "1.1.1.1", "US", "Texas", "isp1"}, 10);
  state.appendForwardRecord({"30001", "2.2.2.2", "DE", "Berlin", "isp2"}, 10);
  const auto taken = state.takeForwardRecords();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Port, "30000");
  EXPECT_EQ(taken[1].Port, "30001");
  EXPECT_TRUE(state.takeForwardRecords().empty());
}

TEST(EngineState, ForwardRecordsDropTheOldestBeyondTheLimit) {
  EngineState state;
  // Records 0 to 4 go in with a limit of 3: adding 3 drops 0 and adding 4 drops 1, which leaves 2,
  // 3 and 4.
  for (int i = 0; i < 5; ++i) state.appendForwardRecord({std::to_string(i), "", "", "", ""}, 3);
  const auto taken = state.takeForwardRecords();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken.front().Port, "2");
  EXPECT_EQ(taken.back().Port, "4");
}

TEST(EngineState, AddEmptySessionKeepsAnEarlierBinding) {
  EngineState state;
  state.storeSession(30000, boundSession("a1"));
  state.addEmptySessionIfMissing(30000);
  state.addEmptySessionIfMissing(30001);
  EXPECT_EQ(state.lookupSession(30000)->Sn, "a1");
  EXPECT_EQ(state.lookupSession(30001), Session{});
  // Looking up a port does not create its entry: no value means no entry, unlike the empty session
  // of 30001.
  EXPECT_FALSE(state.lookupSession(30002).has_value());
}

TEST(EngineState, ACheckedBindingStoresOnlyWhileItsPortWasNeitherFreedNorItsCheckStopped) {
  using End = EngineState::CheckEnd;
  constexpr int kPort = 30000;
  struct Case {
    const char* name;
    const char* checkId;  // the check's name ("" for a check without one)
    // before runs ahead of beginCheck, so its stops are already in the marks or not kept at all;
    // during runs between beginCheck and the store. An empty function is skipped.
    std::function<void(EngineState&)> before, during;
    End end;
    std::string sessionSn;  // what the port holds afterwards
  } cases[] = {
      {"nothing", "", {}, {}, End::stored, "new"},
      {"a stop of its check", "", {}, [](EngineState& s) { s.stopChecks(kPort); }, End::stopped, "old"},
      {"a stop of another port's check", "", {}, [](EngineState& s) { s.stopChecks(kPort + 1); }, End::stored, "new"},
      {"a stop before the check started", "", [](EngineState& s) { s.stopChecks(kPort); }, {}, End::stored, "new"},
      {"a free of the port", "", {}, [](EngineState& s) { s.freeSession(kPort); }, End::freed, ""},
      {"a free of every port", "", {}, [](EngineState& s) { s.emptyAllSessions(); }, End::freed, ""},
      {"a stop, then a free", "", {}, [](EngineState& s) {
         // Both counters differ from the marks, 1 against 0, and frees is compared first; the old
         // session is gone as well, hence the empty Sn.
         s.stopChecks(kPort);
         s.freeSession(kPort);
       }, End::freed, ""},
      {"a stop naming the check", "7", {}, [](EngineState& s) { s.stopChecks(kPort, "7"); }, End::stopped, "old"},
      {"a stop naming no check", "7", {}, [](EngineState& s) { s.stopChecks(kPort); }, End::stopped, "old"},
      {"a stop naming another check", "7", {}, [](EngineState& s) { s.stopChecks(kPort, "8"); }, End::stored, "new"},
      {"an unnamed check, a stop naming one", "", {}, [](EngineState& s) { s.stopChecks(kPort, "7"); }, End::stored,
       "new"},
      {"a stop naming the check before it started", "7", [](EngineState& s) { s.stopChecks(kPort, "7"); }, {},
       End::stored, "new"},
      {"a stop naming an earlier check of that name, ended", "7",
       [](EngineState& s) {
         // The record is erased when its under-way count returns to 0, and its one stop with it,
         // so the next check named 7 starts from 0 stops.
         s.beginCheck(kPort, "7");
         s.stopChecks(kPort, "7");
         s.endCheck(kPort, "7");
       },
       {}, End::stored, "new"},
  };
  for (const auto& c : cases) {
    EngineState state;
    state.storeSession(kPort, boundSession("old"));
    if (c.before) c.before(state);
    const auto marks = state.beginCheck(kPort, c.checkId);
    if (c.during) c.during(state);
    EXPECT_EQ(state.storeSessionUnlessEnded(kPort, boundSession("new"), marks, c.checkId), c.end) << c.name;
    // Has to come after the store: in the case stopped by name 7 it erases the record, so the stop
    // count would fall back from 1 to 0, match the marks and let "new" be stored.
    state.endCheck(kPort, c.checkId);
    EXPECT_EQ(state.lookupSession(kPort)->Sn, c.sessionSn) << c.name;
  }
}

TEST(ForwardData, RecordsAsCompactArrayInTableOrder) {
  EXPECT_EQ(forwardRecordsJson({{"30000", "1.2.3.4", "US", "Texas", "A&B"}}),
            R"([{"port":"30000","bind_ip":"1.2.3.4","country":"US","city":"Texas","Isp":"A\u0026B"}])");
  EXPECT_EQ(forwardRecordsJson({}), "[]");
}

}  // namespace
}  // namespace engine
