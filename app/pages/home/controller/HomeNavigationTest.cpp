// The home controller's navigation, the exclusive pop-up family and the small operations the
// main window calls, against the sandbox service.
#include <gtest/gtest.h>

#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/HomeControllerFixture.h"

namespace app {
namespace {

using testing::waitFor;

using testing::RecordingAlerts;

// Tests the controller through the traces it leaves: popup flags in its view models, dialogs in
// alerts_, toasts, and the requests the sandbox service has recorded. Replies arrive
// asynchronously, so a test waits for a trace before it checks it.
class HomeNavigationTest : public testing::HomeControllerFixture {
 protected:
  // One recorder stands behind both interfaces, so dialogs and the opening of the API page land in
  // the same events list, in the order they happened. It is only lent to the registry; the fixture
  // keeps owning it.
  HomeNavigationTest() {
    registry_.put<HomeAlerts>(testing::borrowed<HomeAlerts>(alerts_));
    registry_.put<ApiPageRoute>(testing::borrowed<ApiPageRoute>(alerts_));
  }

  // The fifteen members in the family's order.
  std::vector<Observable<bool>*> family() {
    // The order is a contract: a position here is the number used in the case table and in every
    // openMembers() expectation, for example 2 for the city list and 11 for the guide. Inserting a
    // member in the middle shifts all later numbers. The last three, 12 to 14, have no row in the
    // table of show operations and are checked only as members that must close.
    auto& c = controller();
    auto& s = c.searchViewModel;
    return {&s.showCountrySearch,         &s.showStateSearch,       &s.showCitySearch,
            &s.showIspSearch,             &s.showPostalSearch,      &c.showPersonalCenter,
            &s.showLongCountrySearch,     &s.showLongIspTypeSearch, &s.showLongUsedIspTypeSearch,
            &s.showLongValiditySearch,    &c.settingViewModel.isShowFormatView,
            &c.isDirectConnectionGuideShown, &s.showDetectUrlSearch, &s.showTodayTypeSearch,
            &s.showFavoriteTypeSearch};
  }
  // Returns positions in family() in ascending order, so one comparison covers both sides: {2}
  // says that the city list is open and that the other fourteen are closed.
  std::vector<int> openMembers() {
    std::vector<int> open;
    const auto members = family();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if ((*members[i])()) open.push_back(static_cast<int>(i));
    }
    return open;
  }
  std::vector<std::string> operateTokens() const {
    std::vector<std::string> tokens;
    for (const auto& r : sandbox_.recordsOf("/log/operate")) tokens.push_back(r.formValue("operate"));
    return tokens;
  }

  RecordingAlerts alerts_;
};

TEST_F(HomeNavigationTest, EachShowOperationOpensItsOwnMemberOnlyAndTheBackgroundClosesAll) {
  auto& c = controller();
  c.request.reset();  // the personal centre's notice reload is not the subject here
  struct Case {
    const char* name;
    // A pointer to member function lets each row name the operation that the loop calls on the
    // controller.
    void (HomePageController::*show)();
    int member;
  };
  const std::vector<Case> cases = {
      {"country", &HomePageController::showCountrySearchView, 0},
      {"state", &HomePageController::showStateSearchView, 1},
      {"city", &HomePageController::showCitySearchView, 2},
      {"isp", &HomePageController::showIspSearchView, 3},
      {"postal", &HomePageController::showPostalSearchView, 4},
      {"personal centre", &HomePageController::showPersonalCenterView, 5},
      {"static country", &HomePageController::showLongCountrySearchView, 6},
      {"static IP type", &HomePageController::showLongIspTypeSearchView, 7},
      {"used IP type", &HomePageController::showLongUsedIspTypeSearchView, 8},
      {"validity", &HomePageController::showLongValiditySearchView, 9},
      {"format", &HomePageController::showStaticDirectConnectionFormatView, 10},
      {"guide", &HomePageController::showStaticDirectConnectionGuideView, 11},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Whatever was open before, every other member is closed afterwards.
    for (auto* member : family()) member->set(true);
    (c.*each.show)();
    // All fifteen flags were true just before the call, so a member that the operation forgets to
    // close shows up here as an extra number.
    EXPECT_EQ(openMembers(), std::vector<int>{each.member});
  }
  // The loop ends with only member 11 open, so these two calls must also open a member that was
  // closed, not just leave it open.
  c.showCountrySearchView();
  c.showCitySearchView();
  EXPECT_EQ(openMembers(), std::vector<int>{2}) << "the city list after the country list: only the city list";
  // Everything is opened again, since after the city list a single closed member would be enough
  // to pass the next check.
  for (auto* member : family()) member->set(true);
  c.closeAllPopupView();
  EXPECT_TRUE(openMembers().empty());
}

TEST_F(HomeNavigationTest, LeftButtonsCloseWhatTheirEntryCloses) {
  auto& c = controller();
  struct Case {
    int type;
    bool dropDownStaysOpen;
  };
  // The personal centre closes for all five entries, while the drop-down survives entries 1 and 5.
  for (const Case& each : {Case{1, true}, Case{2, false}, Case{3, false}, Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(each.type);
    // Both flags are set again for each entry, because the click before has closed at least one of
    // them.
    c.searchViewModel.showCountrySearch.set(true);
    c.showPersonalCenter.set(true);
    c.clickLeftButton(each.type);
    EXPECT_FALSE(c.showPersonalCenter());
    EXPECT_EQ(c.searchViewModel.showCountrySearch(), each.dropDownStaysOpen);
  }
  // The list holds a single event after five clicks, so entries 1 to 4 raised none.
  EXPECT_EQ(alerts_.events, std::vector<std::string>{"apiPage"}) << "entry 5 opens the API page";
}

TEST_F(HomeNavigationTest, SelectingAnEntryLogsAndRestylesOnlyWhenItChanges) {
  auto& nav = controller().leftNavigationViewModel;
  int redraws = 0;
  nav.showProxyListPanel.watch([&](bool) { ++redraws; });
  // Entry 1 is already selected in a new controller, which is why this click counts as no change.
  controller().clickLeftButton(1);
  EXPECT_EQ(redraws, 0) << "the selected entry again: nothing redraws";
  // Six clicks lead to three tokens: 2, 4 and the final 1 log one each, while the repeated 2, the
  // API page 5 and entry 3 add nothing.
  controller().clickLeftButton(2);
  controller().clickLeftButton(2);
  controller().clickLeftButton(4);
  controller().clickLeftButton(5);
  controller().clickLeftButton(3);
  controller().clickLeftButton(1);
  ASSERT_TRUE(waitFor([&] { return operateTokens().size() >= 3; }));
  // The condition never holds, so this simply lets 300 ms pass. The wait above returns at the
  // third token; the pause gives a surplus fourth one time to arrive and fail the comparison.
  waitFor([] { return false; }, 300);
  // The events travel on parallel connections: their arrival order is not theirs.
  auto tokens = operateTokens();
  std::sort(tokens.begin(), tokens.end());
  EXPECT_EQ(tokens, (std::vector<std::string>{"Favorite proxylist", "Proxylist", "Todaylist"}));
  EXPECT_EQ(nav.selectedEntry, 1);
  EXPECT_TRUE(nav.showProxyListPanel());
  EXPECT_FALSE(nav.showTodayListPanel());
  EXPECT_FALSE(nav.showFavoritePanel());
  EXPECT_FALSE(nav.showApiPanel());

  controller().clickLeftButton(4);
  EXPECT_EQ(nav.favoriteLook.background(), LeftNavigationViewModel::kSelectedBackground);
  EXPECT_EQ(nav.favoriteLook.markerOpacity(), 1.0);
  EXPECT_EQ(nav.favoriteLook.dotColor(), LeftNavigationViewModel::kSelectedDot);
  // The proxy list was selected until this click, so its look must have been reset; the other two
  // must not have been touched.
  for (auto* other : {&nav.proxyListLook, &nav.todayListLook, &nav.apiLook}) {
    EXPECT_EQ(other->background(), LeftNavigationViewModel::kBackground);
    EXPECT_EQ(other->markerOpacity(), 0.0);
    EXPECT_EQ(other->dotColor(), LeftNavigationViewModel::kDot);
  }
  controller().clickLeftButton(5);
  EXPECT_EQ(nav.selectedEntry, 4) << "the API page leaves the selection alone";
  EXPECT_TRUE(nav.showFavoritePanel());
}

TEST_F(HomeNavigationTest, StaticEntriesReachTheStaticPagesAndCloseThePopUps) {
  auto& c = controller();
  // Type 7 comes last on purpose: it closes nothing, and the checks after the loop show that it
  // also leaves the selection of type 2 in place.
  for (int type : {1, 2, 7}) {
    c.searchViewModel.showLongCountrySearch.set(true);
    c.showPersonalCenter.set(true);
    c.clickLongLeftButton(type);
    const bool closes = type != 7;
    EXPECT_EQ(c.searchViewModel.showLongCountrySearch(), !closes) << type;
    EXPECT_EQ(c.showPersonalCenter(), !closes) << type;
  }
  const auto& navigation = c.longProxyViewModel.longLeftNavigationViewModel;
  EXPECT_EQ(navigation.currentItem, 2);
  EXPECT_TRUE(navigation.showUsedList());
}

TEST_F(HomeNavigationTest, TheDirectConnectionBubbleSitsBesideThePointerAndClosesTheOthers) {
  auto& c = controller();
  c.searchViewModel.showIspSearch.set(true);
  c.showDirectConnectionGuide(640, 300);
  // The bubble is placed 100 to the left of the pointer and 32 below it: 640 - 100 = 540 and 300 +
  // 32 = 332.
  EXPECT_EQ(c.directConnectionGuideX(), 540);
  EXPECT_EQ(c.directConnectionGuideY(), 332);
  EXPECT_EQ(openMembers(), std::vector<int>{11});
}

TEST_F(HomeNavigationTest, TheTransferTipIsConsideredOncePerRunForAnAccountWithABalance) {
  storeSignIn();
  auto& c = controller();
  c.handleTransferGlobalBalance();
  ASSERT_TRUE(waitFor([&] { return !alerts_.events.empty(); }));
  EXPECT_EQ(alerts_.events, std::vector<std::string>{"transferTip"});
  EXPECT_EQ(c.globalBalanceModel().id, 9001);
  EXPECT_FALSE(c.globalBalanceModel().content.value_or("").empty());
  // The second call must stop before the network; the count of one request below covers both
  // calls.
  c.handleTransferGlobalBalance();
  EXPECT_EQ(sandbox_.recordsOf("/v2/msg/all_notice").size(), 1u) << "once per run";
  EXPECT_EQ(sandbox_.recordsOf("/v2/msg/all_notice").front().form.size(), 0u) << "no form";
}

TEST_F(HomeNavigationTest, NoTransferTipWithoutABalanceOrWithoutARecord) {
  auto stored = storeSignIn();
  stored.info->all_balance = 0;
  // The controller reads the stored sign-in, so a change to the local model counts only after it
  // is saved.
  config().saveLoginModel(stored);
  controller().handleTransferGlobalBalance();
  // With a balance of 0 the once-per-run flag stays unset, so the later call in this same run is
  // still considered.
  EXPECT_FALSE(controller().isTransferTipShown);

  stored.info->all_balance = 5;
  config().saveLoginModel(stored);
  sandbox_.api().data().setBalance("demo", 5, 0);  // the service then has no record
  std::optional<bool> hasRecord;
  controller().getGlobalBalance([&](bool has) { hasRecord = has; });
  ASSERT_TRUE(waitFor([&] { return hasRecord.has_value(); }));
  EXPECT_FALSE(*hasRecord);
  controller().handleTransferGlobalBalance();
  // One request is from getGlobalBalance and one from the handler. The count of two therefore also
  // shows that the call with a zero balance sent nothing.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v2/msg/all_notice").size() == 2; }));
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(alerts_.events.empty());
  // The flag is set although no dialog opened: asking uses up the run's one attempt, whatever the
  // reply.
  EXPECT_TRUE(controller().isTransferTipShown) << "not asked again in this run";
}

TEST_F(HomeNavigationTest, ARedeemedCodeClosesItsOwnDialogAndAFirstOneRemindsOfTwoStepVerification) {
  storeSignIn();
  auto& c = controller();
  c.cdkController.set("NO-SUCH-CODE");
  c.exchangeCdk();
  ASSERT_TRUE(waitFor([&] { return toaster_.has("error:Invalid redeem code") || ui_.events.size() > 0; }));
  ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/v1/ex_cdk").empty(); }));
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(alerts_.events.empty()) << "a refused code leaves the dialog open";

  c.cdkController.set("SANDBOX-CDK");
  c.exchangeCdk();
  ASSERT_TRUE(waitFor([&] { return alerts_.events.size() == 2; }));
  // The order matters: the redeem dialog closes before the reminder opens.
  EXPECT_EQ(alerts_.events, (std::vector<std::string>{"closeCdk", "reminder"}));
  EXPECT_TRUE(toaster_.has("success:Exchange successfully"));
  // The code is not entered again: the field keeps its text after a success, otherwise this call
  // would end at the prompt for an empty code.
  c.exchangeCdk();
  ASSERT_TRUE(waitFor([&] { return alerts_.events.size() == 3; }));
  EXPECT_EQ(alerts_.events.back(), "closeCdk") << "only the first redemption reminds";

  c.cdkController.set("");
  const auto sent = sandbox_.recordsOf("/v1/ex_cdk").size();
  c.exchangeCdk();
  EXPECT_TRUE(toaster_.has("info:please enter the Cdkey redeem code"));
  c.cdkController.set("   ");
  c.exchangeCdk();
  // Exactly one more request than before: the empty code was stopped with a toast, and only the
  // three blanks went out.
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/v1/ex_cdk").size() == sent + 1; }));
  EXPECT_EQ(sandbox_.recordsOf("/v1/ex_cdk").back().formValue("cdkey"), "   ") << "blanks are sent untrimmed";
}

TEST_F(HomeNavigationTest, APopUpInTheReplyOpensTheActivityDialog) {
  controller().activePopupRequest();
  ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/v1/popup").empty(); }));
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(alerts_.events.empty()) << "no campaign, no dialog";

  // The scenario is a copy; it takes effect in the service only through setScenario.
  auto scenario = sandbox_.api().data().scenario();
  scenario.popup = true;
  sandbox_.api().data().setScenario(scenario);
  controller().activePopupRequest();
  ASSERT_TRUE(waitFor([&] { return !alerts_.events.empty(); }));
  EXPECT_EQ(alerts_.events, std::vector<std::string>{"popup"});
  // Only the end of the image address is compared, so the check does not depend on where the
  // sandbox listens.
  EXPECT_TRUE(controller().popupModel().img.value_or("").ends_with("/static/popup.png"));
}

TEST(UpdatePolicyTest, AnUpdateIsForcedUnlessItSaysFalseAndOnlyWhenItCanBeDownloaded) {
  // Only the exact text "false" makes an update optional. The comparison neither trims nor ignores
  // case, so " false" and "False" still force it, as do an empty and an absent value. The download
  // address can overrule this: http and https addresses allow forcing, while an ftp, empty or
  // absent one prevents it even with "true".
  struct Case {
    std::optional<std::string> force;
    std::optional<std::string> downUrl;
    bool forced;
  };
  const std::string download = "https://sandbox.test/download/app.deb";
  const Case cases[] = {
      {"false", download, false},    {"true", download, true},          {"1", download, true},
      {" TRUE ", download, true},    {std::nullopt, download, true},    {"", download, true},
      {"yes", download, true},       {"0", download, true},             {"False", download, true},
      {" false", download, true},    {"true", "", false},               {"true", std::nullopt, false},
      {std::nullopt, "", false},     {"true", "ftp://sandbox.test/app.deb", false},
      {"1", "http://sandbox.test/app.deb", true},
  };
  for (const Case& c : cases) {
    UpdateModel model;
    model.force_update = c.force;
    model.down_url = c.downUrl;
    EXPECT_EQ(HomePageController::isForcedUpdate(model), c.forced)
        << c.force.value_or("(absent)") << " / " << c.downUrl.value_or("(absent)");
  }
}

}  // namespace
}  // namespace app
