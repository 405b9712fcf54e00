// The renewal dialog of a used static IP in the window as the executable runs it, signed in
// against the sandbox's static half with the engine in-process: the cards and the expiry on an
// injected clock, the renewal the service records, the reloads after it, the payment page, a
// refusal, the chosen card kept within the packages, the empty state and the pictures.
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "CryptoUtils.h"
#include "StaticStock.h"
#include "pages/home/controller/UnixTime.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/longProxy/HomeRenewSelectionAlert.h"
#include "pages/home/viewModel/StaticRenewalDate.h"

namespace app::testing {
namespace {

constexpr std::int64_t kDay = 86400;

class HomeRenewSelectionAlertTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Signed in on the static mode, holding two dual-ISP IPs of the United States: one that ran
  // out 30 days ago and one that runs 30 days more; its 30-day package has 3 IPs left, its
  // 90-day one none.
  void startHoldingIps() {
    storeLanguage(GetParam());
    storeSignIn();
    const auto lines = stock().freeLines(2, "United States");
    ASSERT_GE(lines.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<sandbox::StaticTake>(stock().take(kDemoUser, lines[0].ip, 1, nowSeconds() - 60 * kDay)));
    ASSERT_TRUE(std::holds_alternative<sandbox::StaticTake>(stock().take(kDemoUser, lines[1].ip, 1, nowSeconds())));
    ASSERT_TRUE(stock().setPackageBalance(kDemoUser, 201, 3));
    start();
    enterStaticMode();
    // The start-up's package choice reloads the packages and balances once more.
    ASSERT_TRUE(waitFor([&] {
      return statics().allUsedList.size() == 2 && !home().isStaticUsedListLoading() &&
             sent("/v3/user/list_static_area") >= 2 && sent("/v3/user/static_balance") >= 2 &&
             statics().renewCountry("United States") && !overlay().loadingShown();
    }));
    waitFor([] { return false; }, 300);
    // A day the real clock has not reached, so only the injected one can give its dates.
    home().setClock([this] { return now_; });
  }
  HomeLongProxyViewModel& statics() { return home().longProxyViewModel; }
  sandbox::StaticStock& stock() { return sandbox_.api().data().staticStock(); }
  UsedListModel used(std::size_t i) { return statics().allUsedList.at(i); }
  HomeRenewSelectionAlert* open(const UsedListModel& row) {
    statics().showRenewStaticIPDetailsAlert(row.ip, std::to_string(row.id), row.expired.value_or(0), row.country);
    return top<HomeRenewSelectionAlert>();
  }
  HomeRenewSelectionAlert* openFor(const std::string& country) {
    statics().showRenewStaticIPDetailsAlert("203.0.113.7", "999", 0, country);
    return top<HomeRenewSelectionAlert>();
  }
  std::int64_t expiryAtService(std::int64_t id) {
    for (const auto& take : stock().used(kDemoUser)) {
      if (take.id == id) return take.expiresAt;
    }
    return -1;
  }
  QString label(const char* key) { return QString::fromStdString(tr(key)); }
  // The notice card of the start-up may come back over the dialog.
  void picture(const std::string& screen) {
    home().showImportantNotice.set(false);
    shot(screen);
  }

  std::int64_t now_ = nowSeconds() + 3 * kDay;
};

TEST_P(HomeRenewSelectionAlertTest, RenewingExtendsTheExpiryAtTheServiceAndReloadsTheListAndTheBalances) {
  startHoldingIps();
  const UsedListModel ranOut = used(0);
  const UsedListModel running = used(1);
  ASSERT_LT(ranOut.expired.value_or(0), nowSeconds());

  statics().renewIndex.set(0);
  HomeRenewSelectionAlert* dialog = open(ranOut);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->size(), HomeRenewSelectionAlert::kSize);
  EXPECT_FALSE(dialog->showsEmptyState());
  EXPECT_EQ(dialog->ipLabel()->text().toStdString(), ranOut.ip);
  EXPECT_EQ(dialog->countryLabel()->text(), QStringLiteral("United States"));
  ASSERT_EQ(dialog->cardCount(), 2);
  EXPECT_EQ(dialog->card(0)->nameLabel()->text(), QStringLiteral("30 Days"));
  EXPECT_EQ(dialog->card(0)->balanceLabel()->text(), QStringLiteral("3"));
  EXPECT_EQ(dialog->card(1)->balanceLabel()->text(), QStringLiteral("0"));
  EXPECT_TRUE(dialog->card(0)->isSelected());
  EXPECT_FALSE(dialog->card(1)->isSelected());
  // It ran out: from the injected now.
  EXPECT_EQ(dialog->expiryLabel()->text(), expiryDateText(now_ + 30 * kDay));
  EXPECT_EQ(dialog->mainButton()->text(), label("Renew"));
  picture("long-renew-dialog");

  const auto usedLoads = sent("/api/static_used");
  const auto areaLoads = sent("/v3/user/list_static_area");
  const auto balanceLoads = sent("/v3/user/static_balance");
  const auto before = nowSeconds();
  click(dialog->mainButton());
  ASSERT_TRUE(toastShown("Renewal successful"));
  EXPECT_EQ(top<HomeRenewSelectionAlert>(), nullptr) << "the dialog closes";
  const auto form = sandbox_.recordsOf("/api/static_renew").back();
  EXPECT_EQ(CryptoUtils::brindleDecrypto(form.formValue("user")), kDemoUser);
  EXPECT_EQ(form.formValue("id"), std::to_string(ranOut.id));
  EXPECT_EQ(form.formValue("static_id"), "201");
  EXPECT_GE(expiryAtService(ranOut.id), before + 30 * kDay);
  // The used list, the packages and the strip's balances show what the renewal left. Each
  // list's answer lands in its own time: the wait is for all of them.
  const auto stripBalance = [&]() -> std::optional<int> {
    const auto& lists = statics().staticInfo().lists;
    if (!lists) return std::nullopt;
    const auto package = std::find_if(lists->begin(), lists->end(), [](const auto& p) { return p.static_id == 201; });
    if (package == lists->end()) return std::nullopt;
    return static_cast<int>(package->balance);
  };
  ASSERT_TRUE(waitFor([&] {
    return sent("/api/static_used") > usedLoads && sent("/v3/user/list_static_area") > areaLoads &&
           sent("/v3/user/static_balance") > balanceLoads && !home().isStaticUsedListLoading() &&
           statics().renewPackages("United States").at(0).balance == 2 && stripBalance() == 2;
  })) << "the strip's package balance: " << stripBalance().value_or(-1);
  EXPECT_EQ(used(0).expired.value_or(0), expiryAtService(ranOut.id));

  // A running IP: from its own end.
  dialog = open(running);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->card(0)->balanceLabel()->text(), QStringLiteral("2"));
  EXPECT_EQ(dialog->expiryLabel()->text(), expiryDateText(*running.expired + 30 * kDay));
  click(dialog->mainButton());
  ASSERT_TRUE(toastShown("Renewal successful"));
  EXPECT_EQ(expiryAtService(running.id), *running.expired + 30 * kDay);
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && used(1).expired == *running.expired + 30 * kDay; }));
}

TEST_P(HomeRenewSelectionAlertTest, APackageWithoutIpsLeadsToThePaymentPageAndARefusalKeepsTheDialog) {
  startHoldingIps();
  const UsedListModel ranOut = used(0);
  const std::string payPage = login().loginModel().pay_url->static_.value_or("");
  ASSERT_FALSE(payPage.empty());

  // The 90-day card has no IPs left: "Recharge" while the cards stay.
  statics().renewIndex.set(0);
  HomeRenewSelectionAlert* dialog = open(ranOut);
  ASSERT_NE(dialog, nullptr);
  click(dialog->card(1));
  EXPECT_EQ(statics().renewIndex(), 1);
  EXPECT_TRUE(dialog->card(1)->isSelected());
  EXPECT_FALSE(dialog->card(0)->isSelected());
  EXPECT_EQ(dialog->expiryLabel()->text(), expiryDateText(now_ + 90 * kDay));
  EXPECT_EQ(dialog->mainButton()->text(), label("Recharge"));
  const auto opened = opened_.size();
  click(dialog->mainButton());
  ASSERT_EQ(opened_.size(), opened + 1);
  EXPECT_EQ(opened_.back().toStdString(), payPage);
  EXPECT_EQ(sent("/api/static_renew"), 0u);

  // Its last IPs went elsewhere while the dialog was open: the service's reason, and nothing
  // changes.
  click(dialog->card(0));
  ASSERT_EQ(dialog->mainButton()->text(), label("Renew"));
  ASSERT_TRUE(stock().setPackageBalance(kDemoUser, 201, 0));
  const auto usedLoads = sent("/api/static_used");
  click(dialog->mainButton());
  ASSERT_TRUE(waitFor([&] { return overlay().toastShown().has_value() && sent("/api/static_renew") == 1; }));
  EXPECT_EQ(overlay().shownText(), QStringLiteral("Insufficient static IP balance, please recharge"));
  EXPECT_EQ(top<HomeRenewSelectionAlert>(), dialog) << "the dialog stays open";
  EXPECT_EQ(expiryAtService(ranOut.id), *ranOut.expired);
  waitFor([] { return false; }, 300);
  EXPECT_EQ(sent("/api/static_used"), usedLoads);
  picture("long-renew-refused");

  // Signed out meanwhile: the login dialog instead of the renewal.
  appConfig().saveIsLogin(false);
  click(dialog->mainButton());
  EXPECT_NE(alerts().loginPage(), nullptr);
  EXPECT_EQ(sent("/api/static_renew"), 1u);
}

TEST_P(HomeRenewSelectionAlertTest, TheChosenCardStaysWithinThePackagesAndACountryWithoutIpsShowsTheEmptyState) {
  startHoldingIps();
  // Chosen third in another dialog; the United States have two packages, the last with IPs.
  ASSERT_TRUE(stock().setPackageBalance(kDemoUser, 202, 2));
  statics().getStaticIpInfoRequest(2, {});
  ASSERT_TRUE(waitFor([&] { return statics().renewPackages("United States").at(1).balance == 2; }));
  statics().renewIndex.set(2);
  HomeRenewSelectionAlert* dialog = open(used(0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(statics().renewIndex(), 1) << "the last card";
  EXPECT_TRUE(dialog->card(1)->isSelected());
  EXPECT_EQ(dialog->mainButton()->text(), label("Renew"));
  EXPECT_FALSE(dialog->expiryLabel()->text().isEmpty());
  clickOutside();
  EXPECT_EQ(top<HomeRenewSelectionAlert>(), nullptr) << "a click outside closes it";

  // Brazil has no dual-ISP package at all, which leaves the choice; Germany's only package
  // is used up, and it is the last card.
  const std::pair<const char*, int> countries[] = {{"Brazil", 1}, {"Germany", 0}};
  for (const auto& [country, index] : countries) {
    dialog = openFor(country);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(statics().renewIndex(), index) << country;
    EXPECT_TRUE(dialog->showsEmptyState()) << country;
    EXPECT_TRUE(dialog->emptyText()->isVisible());
    EXPECT_EQ(dialog->cardCount(), 0);
    EXPECT_EQ(dialog->mainButton()->text(), label("Recharge"));
    if (std::string(country) == "Germany") picture("long-renew-empty");
    const auto opened = opened_.size();
    click(dialog->mainButton());
    ASSERT_EQ(opened_.size(), opened + 1);
    EXPECT_EQ(opened_.back().toStdString(), login().loginModel().pay_url->static_.value_or(""));
    click(dialog->cancelButton());
    EXPECT_EQ(top<HomeRenewSelectionAlert>(), nullptr);
  }
  EXPECT_EQ(sent("/api/static_renew"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeRenewSelectionAlertTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app::testing
