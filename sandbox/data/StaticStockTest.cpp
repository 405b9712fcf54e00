/*
 * Exercises the stock through its public methods, with a fresh StaticStock in each test and the
 * time passed in, so results depend on neither the clock nor test order. The tests mostly act as
 * account "demo", with "other" to show that one account cannot touch another's IPs. Expected
 * numbers come from the starting packages and the generated catalogue, so a change to either table
 * means changing them here too. Refusals are compared by their full message text.
 */
#include "StaticStock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace sandbox {
namespace {

constexpr std::int64_t kNow = 1765872000;

// Looks at "demo" only. The -1 for an unknown id keeps a missing package apart from a used-up one,
// whose balance is 0.
std::int64_t balanceOf(const StaticStock& stock, std::int64_t packageId) {
  for (const auto& package : stock.packages("demo")) {
    if (package.id == packageId) return package.balance;
  }
  return -1;
}

// With nothing free it returns a blank line instead of calling front() on an empty vector; taking
// its empty ip is then refused, and the test fails with a message.
StaticLine firstFree(const StaticStock& stock, int ispType, const std::string& country) {
  const auto lines = stock.freeLines(ispType, country);
  return lines.empty() ? StaticLine{} : lines.front();
}

// A success gives an empty text, so comparing with an expected message fails if the call went
// through. It also serves as the failure output of the assertions.
std::string refusal(const std::variant<StaticTake, std::string>& outcome) {
  const auto* text = std::get_if<std::string>(&outcome);
  return text ? *text : "";
}

TEST(StaticStockTest, ListsFreeIpsByTypeAndCountryNameOrCode) {
  StaticStock stock;
  const auto all = stock.freeLines(0, "");
  // 5 countries * 3 ISP types * 6 lines = 90.
  EXPECT_EQ(all.size(), 90u);
  const auto dualUs = stock.freeLines(2, "United States");
  // ASSERT rather than EXPECT, since the loop below would pass without checking a thing if the
  // list were empty.
  ASSERT_EQ(dualUs.size(), 6u);
  EXPECT_EQ(stock.freeLines(2, "US").size(), 6u);
  EXPECT_EQ(stock.freeLines(2, "unitedstates").size(), 6u) << "names compare without case or blanks";
  for (const auto& line : dualUs) {
    EXPECT_EQ(line.ispType, 2);
    EXPECT_EQ(line.country, "United States");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.ip.rfind("100.64.88.", 0), 0u);
  }
  EXPECT_TRUE(stock.freeLines(2, "Atlantis").empty());
}

TEST(StaticStockTest, ATakeSpendsTheActivePackageAndLeavesTheListUntilReleased) {
  StaticStock stock;
  const StaticLine line = firstFree(stock, 2, "United States");
  // 201 is the dual ISP package of the United States, with 3 IPs for 30 days; the take below
  // should leave 2.
  ASSERT_TRUE(stock.setActivePackage("demo", 201));
  auto taken = stock.take("demo", line.ip, kTakeFromList, kNow);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(taken)) << refusal(taken);
  // Refers to the copy held in taken, so it keeps the original account name after setAccount
  // renames the stored one. The later lookups by the old name rely on that.
  const auto& record = std::get<StaticTake>(taken);
  EXPECT_EQ(record.expiresAt, kNow + 30 * 86400);
  EXPECT_EQ(record.line.ip, line.ip);
  EXPECT_FALSE(record.account.empty());
  EXPECT_FALSE(record.password.empty());
  EXPECT_EQ(balanceOf(stock, 201), 2);
  EXPECT_TRUE(stock.holds("demo", line.ip));
  EXPECT_FALSE(stock.holds("other", line.ip));
  const auto free = stock.freeLines(2, "United States");
  EXPECT_TRUE(std::none_of(free.begin(), free.end(), [&](const auto& l) { return l.ip == line.ip; }));
  ASSERT_EQ(stock.used("demo").size(), 1u);

  // Taken again by its holder: the same record, nothing spent.
  auto again = stock.take("demo", line.ip, kTakeAgain, kNow + 5);
  // The later time passed in must not matter: no new record is made and the id stays.
  ASSERT_TRUE(std::holds_alternative<StaticTake>(again));
  EXPECT_EQ(std::get<StaticTake>(again).id, record.id);
  EXPECT_EQ(balanceOf(stock, 201), 2);

  // The exit finds the take by its direct-connection user name while it is held.
  const auto byAccount = stock.takeOfAccount(record.account);
  ASSERT_TRUE(byAccount);
  EXPECT_EQ(byAccount->first, "demo");
  EXPECT_EQ(byAccount->second.line.ip, line.ip);
  EXPECT_EQ(byAccount->second.password, record.password);
  EXPECT_FALSE(stock.takeOfAccount(record.account + "x"));
  ASSERT_EQ(stock.setAccount("demo", record.id, "renamed", "new-pass", ""), std::nullopt);
  // Renaming replaces the old user name at once; it does not stay as an alias.
  EXPECT_FALSE(stock.takeOfAccount(record.account));
  ASSERT_TRUE(stock.takeOfAccount("renamed"));
  EXPECT_EQ(stock.takeOfAccount("renamed")->second.password, "new-pass");

  // Tried by the wrong account first, while the IP is still held, so the false can only come from
  // the holder check.
  EXPECT_FALSE(stock.release("other", record.id));
  EXPECT_TRUE(stock.release("demo", record.id));
  EXPECT_FALSE(stock.holds("demo", line.ip));
  EXPECT_FALSE(stock.takeOfAccount("renamed")) << "a released IP opens to nobody";
  // All 6 dual ISP lines of the United States are free again, because release does not retire an
  // IP as change does.
  EXPECT_EQ(stock.freeLines(2, "United States").size(), 6u);
}

TEST(StaticStockTest, RefusesWhatTheServiceRefuses) {
  StaticStock stock;
  const StaticLine usLine = firstFree(stock, 2, "United States");
  const StaticLine deLine = firstFree(stock, 2, "Germany");  // its only package is used up
  // This take sets the scene: it makes usLine a sold IP for the cases below.
  ASSERT_TRUE(std::holds_alternative<StaticTake>(stock.take("demo", usLine.ip, kTakeFromList, kNow)));
  // The calls run while the vector is built, in the order written, and a refusal changes no take
  // or balance, so the cases do not disturb each other. "other" has its own starting packages with
  // enough IPs, so its first refusal is due to the sold IP and not the balance. A use type of 3 is
  // refused although deLine exists and is free.
  const std::vector<std::pair<std::variant<StaticTake, std::string>, std::string>> cases = {
      {stock.take("other", usLine.ip, kTakeFromList, kNow), "The IP has been sold out, please choose another one"},
      {stock.take("demo", deLine.ip, kTakeFromList, kNow), "Insufficient static IP balance, please recharge"},
      {stock.take("demo", "192.0.2.1", kTakeFromList, kNow), "IP does not exist"},
      {stock.take("other", usLine.ip, kTakeAgain, kNow), "IP does not exist"},
      {stock.take("demo", deLine.ip, kTakeAgain, kNow), "IP does not exist"},
      {stock.take("demo", deLine.ip, 3, kNow), "Invalid use type"},
  };
  for (const auto& [outcome, message] : cases) EXPECT_EQ(refusal(outcome), message);
  // Still 0, so the refused take did not push the balance below zero.
  EXPECT_EQ(balanceOf(stock, 204), 0);
}

TEST(StaticStockTest, WithoutAnActivePackageSpendsTheFirstOfTheCountryAndTypeThatHasIps) {
  StaticStock stock;
  // Emptying 201 and giving 202 one IP leaves 202 as the only package that can pay, although it
  // comes later in the list.
  ASSERT_TRUE(stock.setPackageBalance("demo", 201, 0));
  ASSERT_TRUE(stock.setPackageBalance("demo", 202, 1));
  const StaticLine line = firstFree(stock, 2, "United States");
  auto taken = stock.take("demo", line.ip, kTakeFromList, kNow);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(taken)) << refusal(taken);
  // The length of validity shows which package paid: 202 gives 90 days, 201 would have given 30.
  EXPECT_EQ(std::get<StaticTake>(taken).expiresAt, kNow + 90 * 86400) << "the 90-day package paid";
  EXPECT_EQ(balanceOf(stock, 202), 0);
  EXPECT_FALSE(stock.setActivePackage("demo", 999));
  stock.reset();
  // A reset drops the changed balances, and the next read builds the starting packages anew, with
  // 3 IPs in 201.
  EXPECT_EQ(balanceOf(stock, 201), 3);
  EXPECT_TRUE(stock.used("demo").empty());
}

TEST(StaticStockTest, AnOfflineOrReplaceableIpChangesForAFreeOneOfItsCountryAndTheOldOneIsRetired) {
  StaticStock stock;
  const auto free = stock.freeLines(2, "United States");
  // Three lines are needed: one to take, one for the first change and one for the second.
  ASSERT_GE(free.size(), 3u);
  auto taken = stock.take("demo", free[0].ip, kTakeFromList, kNow);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(taken)) << refusal(taken);
  // A copy from before any change, to compare with the record afterwards.
  const StaticTake before = std::get<StaticTake>(taken);
  // A free line of the wrong country, so its refusal below is due to the country alone.
  const std::string japanSn = firstFree(stock, 2, "Japan").sn;

  // An IP that is up and not marked replaceable keeps its place.
  EXPECT_EQ(refusal(stock.change("demo", before.id, free[1].sn, kChangeOnline)), "This IP cannot be changed");
  EXPECT_EQ(refusal(stock.change("demo", before.id, free[1].sn, kChangeOffline)), "This IP cannot be changed");
  ASSERT_TRUE(stock.setCondition("demo", before.id, {.offline = true}));
  // The IP is offline by now, so each case fails for one reason: wrong holder, unknown id, a type
  // that does not fit the state, an unknown type, a line of another country, or a serial number
  // that does not exist.
  const std::vector<std::pair<std::variant<StaticTake, std::string>, std::string>> refused = {
      {stock.change("other", before.id, free[1].sn, kChangeOffline), "IP does not exist"},
      {stock.change("demo", 999, free[1].sn, kChangeOffline), "IP does not exist"},
      {stock.change("demo", before.id, free[1].sn, kChangeOnline), "This IP cannot be changed"},
      {stock.change("demo", before.id, free[1].sn, "later"), "Invalid change type"},
      {stock.change("demo", before.id, japanSn, kChangeOffline), "No IP is left to change to, please refresh the list"},
      {stock.change("demo", before.id, "STXX9999", kChangeOffline), "No IP is left to change to, please refresh the list"},
  };
  for (const auto& [outcome, message] : refused) EXPECT_EQ(refusal(outcome), message);
  EXPECT_TRUE(stock.holds("demo", before.line.ip)) << "a refused change keeps the IP";

  auto changed = stock.change("demo", before.id, free[1].sn, kChangeOffline);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(changed)) << refusal(changed);
  // The id, expiry and credentials carry over while the line is new, and both flags are cleared so
  // that the new IP cannot be changed again straight away.
  const StaticTake& after = std::get<StaticTake>(changed);
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.line.ip, free[1].ip);
  EXPECT_EQ(after.expiresAt, before.expiresAt);
  EXPECT_EQ(after.account, before.account);
  EXPECT_FALSE(after.offline);
  EXPECT_FALSE(after.replaceable);
  EXPECT_TRUE(stock.holds("demo", free[1].ip));
  EXPECT_FALSE(stock.holds("demo", before.line.ip));
  const auto left = stock.freeLines(2, "United States");
  // One IP is retired and one is held, so 6 - 2 = 4 remain.
  EXPECT_EQ(left.size(), free.size() - 2) << "the old IP is not sold again";
  // A retired IP is reported as unknown, not as sold out, even to an account that never held it.
  EXPECT_EQ(refusal(stock.take("other", before.line.ip, kTakeFromList, kNow)), "IP does not exist");

  // The candidate just handed out is gone for the next change.
  ASSERT_TRUE(stock.setCondition("demo", before.id, {.replaceable = true}));
  // free[1] is the IP the account now holds, so it is not free even for its own holder.
  EXPECT_EQ(refusal(stock.change("demo", before.id, free[1].sn, kChangeOnline)),
            "No IP is left to change to, please refresh the list");
  EXPECT_TRUE(std::holds_alternative<StaticTake>(stock.change("demo", before.id, free[2].sn, kChangeOnline)));
  stock.reset();
  // A reset also empties the retired set, so both IPs changed away are free again.
  EXPECT_EQ(stock.freeLines(2, "United States").size(), free.size());
}

TEST(StaticStockTest, TheCredentialsAndTheRemarkOfATakenIpChangeForItsHolderOnly) {
  StaticStock stock;
  // Package 101, single ISP in Japan, pays for this one.
  auto taken = stock.take("demo", firstFree(stock, 1, "Japan").ip, kTakeFromList, kNow);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(taken)) << refusal(taken);
  const auto id = std::get<StaticTake>(taken).id;
  EXPECT_EQ(stock.setAccount("other", id, "a", "b", ""), "IP does not exist");
  EXPECT_EQ(stock.setAccount("demo", id, "", "b", ""), "Username and password cannot be empty");
  // Only an empty text is refused: a single blank counts as a user name, and blanks inside the
  // password are kept as they are.
  EXPECT_EQ(stock.setAccount("demo", id, " ", "p@ss word", "shop 2"), std::nullopt);
  // Read back through used(), since the earlier result is a copy that setAccount does not update.
  const StaticTake edited = stock.used("demo").front();
  EXPECT_EQ(edited.account, " ");
  EXPECT_EQ(edited.password, "p@ss word");
  EXPECT_EQ(edited.remark, "shop 2");
  EXPECT_FALSE(stock.setCondition("other", id, {.offline = true}));
  // Sets the expiry alone, one second into the past; the used list still shows the IP, because
  // expiry does not remove a take.
  ASSERT_TRUE(stock.setCondition("demo", id, {.expiresAt = kNow - 1}));
  EXPECT_EQ(stock.used("demo").front().expiresAt, kNow - 1);
}

TEST(StaticStockTest, ARenewalSpendsOneIpAndExtendsFromTheLaterOfTheEndAndNow) {
  constexpr std::int64_t kDay = 86400;
  StaticStock stock;
  const auto lines = stock.freeLines(2, "United States");
  ASSERT_GE(lines.size(), 2u);
  // Taken 60 days ago for 30 days, so it ended 30 days before kNow. No package is active, so 201
  // pays for both takes.
  auto ranOut = stock.take("demo", lines[0].ip, kTakeFromList, kNow - 60 * kDay);
  auto running = stock.take("demo", lines[1].ip, kTakeFromList, kNow);
  ASSERT_TRUE(std::holds_alternative<StaticTake>(ranOut) && std::holds_alternative<StaticTake>(running));
  const auto ranOutId = std::get<StaticTake>(ranOut).id;
  const auto runningId = std::get<StaticTake>(running).id;
  // The two takes left 1 IP in 201. Two renewals from 201 and one from 202 follow, so these
  // balances end at exactly 0.
  ASSERT_TRUE(stock.setPackageBalance("demo", 201, 2));
  ASSERT_TRUE(stock.setPackageBalance("demo", 202, 1));

  struct Case {
    std::int64_t id;
    std::int64_t package;
    std::int64_t expiresAt;
  };
  // The order counts, as the third case builds on the second: 30 days left + 30 = 60, then + 90 =
  // 150.
  const std::vector<Case> renewals = {
      {ranOutId, 201, kNow + 30 * kDay},   // ran out 30 days ago: from now
      {runningId, 201, kNow + 60 * kDay},  // ends in 30 days: from its end
      {runningId, 202, kNow + 150 * kDay},
  };
  for (const auto& c : renewals) {
    auto renewed = stock.renew("demo", c.id, c.package, kNow);
    ASSERT_TRUE(std::holds_alternative<StaticTake>(renewed)) << refusal(renewed);
    EXPECT_EQ(std::get<StaticTake>(renewed).expiresAt, c.expiresAt) << c.id << " from " << c.package;
  }
  EXPECT_EQ(balanceOf(stock, 201), 0);
  EXPECT_EQ(balanceOf(stock, 202), 0);
  const auto used = stock.used("demo");
  ASSERT_EQ(used.size(), 2u);
  // The used list is sorted by id, so index 0 is the IP taken first, the one that had run out.
  EXPECT_EQ(used[0].expiresAt, kNow + 30 * kDay) << "the used list shows the renewed expiry";

  // A refusal spends nothing and leaves the expiry.
  ASSERT_TRUE(stock.setPackageBalance("demo", 203, 1));
  // The last case relies on the renewals above having emptied 201.
  const std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::string>> refusals = {
      {"other", ranOutId, 201, "IP does not exist"},
      {"demo", 999999, 201, "IP does not exist"},
      {"demo", ranOutId, 999, "Package does not exist"},
      {"demo", ranOutId, 203, "The package is not for the country of this IP"},
      {"demo", ranOutId, 201, "Insufficient static IP balance, please recharge"},
  };
  for (const auto& [user, id, package, message] : refusals) {
    EXPECT_EQ(refusal(stock.renew(user, id, package, kNow)), message) << user << "/" << id << "/" << package;
  }
  EXPECT_EQ(balanceOf(stock, 203), 1);
  EXPECT_EQ(stock.used("demo")[0].expiresAt, kNow + 30 * kDay);
}

}  // namespace
}  // namespace sandbox
