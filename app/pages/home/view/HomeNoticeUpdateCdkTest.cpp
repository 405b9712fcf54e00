// The important notice, the update overlay and the redeem-code dialog against the sandbox.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "pages/home/view/HomeCdkView.h"
#include "pages/home/view/HomeMessageCenterView.h"
#include "pages/home/view/HomeUpdateView.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/ImportantNoticeView.h"
#include "pages/home/view/PlaceholderPanel.h"
#include "pages/home/view/alert/PromptRechargeAlert.h"
#include "pages/login/view/GoogleAuthenticatorReminderAlert.h"
#include "utils/store/AppStores.h"

namespace app {
namespace {

using testing::waitFor;

// Runs every case once per language, the parameter being the language code. The two accessors look
// the layer up afresh at each call, because a layer's widget comes and goes with its flag.
class NoticeUpdateCdkTest : public testing::HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Language and sign-in are stored before start(), so the application finds both already in place
  // when it comes up.
  void startSignedIn() {
    storeLanguage(GetParam());
    storeSignIn();
    start();
  }
  // Null while the layer is not built, since dynamic_cast passes a null pointer through; the tests
  // poll on that.
  ImportantNoticeView* notice() {
    return dynamic_cast<ImportantNoticeView*>(page().layer(HomePage::Layer::importantNotice));
  }
  HomeUpdateView* update() { return dynamic_cast<HomeUpdateView*>(page().layer(HomePage::Layer::update)); }
};

TEST_P(NoticeUpdateCdkTest, TheImportantNoticeIsReadOnItsCrossAndViewOpensTheMessageCentre) {
  startSignedIn();
  ASSERT_TRUE(waitFor([&] { return notice() != nullptr; }));
  const QRect card = notice()->geometry();
  EXPECT_EQ(card.top(), ImportantNoticeView::kTop);
  // QRect::right() is left + width - 1, hence the extra 1: on a page 1000 wide, a card at x 700
  // with width 280 has right() 979, and 1000 - 979 - 1 gives a margin of 20.
  EXPECT_EQ(page().width() - card.right() - 1, ImportantNoticeView::kRight);
  EXPECT_EQ(card.width(), ImportantNoticeView::kWidth);
  ASSERT_TRUE(home().importantNotice.has_value());
  EXPECT_EQ(home().importantNotice->id, 301) << "the first unread notice to be shown";
  shot("important-notice");
  click(notice()->closeButton());
  // The flag must drop at once, without waiting for the service; the read request is awaited
  // separately below.
  EXPECT_FALSE(home().showImportantNotice());
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/read_notice") == 1; }));
  const auto read = sandbox_.recordsOf("/v2/msg/read_notice").front();
  EXPECT_EQ(read.formValue("id"), "301");
  EXPECT_EQ(read.formValue("type"), "read");

  // The next notice to show is the unread message; "view" opens the message centre on it,
  // which reads that message and no other.
  home().importantNoticeShow();
  ASSERT_TRUE(waitFor([&] { return home().showImportantNotice() && notice() != nullptr; }));
  EXPECT_EQ(home().importantNotice->id, 501);
  // Counted before the click, so that the wait below asks for exactly one further list request.
  // The read count is a total instead: 301 from the cross, then 501 from the link makes 2.
  const auto lists = sent("/v2/msg/notice_list");
  click(notice()->viewLink());
  EXPECT_FALSE(home().showImportantNotice());
  ASSERT_NE(top<HomeMessageCenterView>(), nullptr);
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") == lists + 1 && sent("/v2/msg/read_notice") == 2; }));
  EXPECT_EQ(sandbox_.recordsOf("/v2/msg/read_notice").back().formValue("id"), "501");
  ASSERT_TRUE(home().noticeListModel().notice.has_value());
  EXPECT_EQ(home().noticeListModel().notice->at(2).is_read, 0) << "the other unread notice stays unread";
}

TEST_P(NoticeUpdateCdkTest, ClosingTheNoticeWithoutOneSendsNothing) {
  startSignedIn();
  // With no notice held, switching the flag off and on again builds the layer by hand, so its
  // cross can be clicked with nothing to mark as read.
  home().importantNotice.reset();
  home().showImportantNotice.set(false);
  home().showImportantNotice.set(true);
  ASSERT_NE(notice(), nullptr);
  click(notice()->closeButton());
  // The condition never holds, so this simply lets events run for 300 ms, time enough for an
  // unwanted request to show up in the count.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(sent("/v2/msg/read_notice"), 0u);
}

TEST_P(NoticeUpdateCdkTest, TheUpdateOverlayIsForcedOnlyWhenTheServiceSaysSoAndCanDownload) {
  startSignedIn();
  home().showImportantNotice.set(false);
  using Update = sandbox::SandboxScenario::Update;
  // The name describes the service's answer and labels a failure. forced means no cross and an
  // overlay that survives the click; opens means the click hands an address to the system.
  struct Case {
    Update update;
    const char* name;
    bool forced;
    bool opens;
  };
  const Case cases[] = {
      {Update::optional, "\"false\"", false, true},
      {Update::forced, "\"true\"", true, true},
      {Update::forcedByOne, "\"1\"", true, true},
      // Anything but "false" forces, a missing say included; without a download the user can
      // still close it, or the window would stay locked.
      {Update::unspecified, "absent", true, true},
      {Update::withoutDownload, "empty down_url", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A forced overlay from the previous round is still up. Without hiding it, the wait for
    // update() below would succeed at once on the old widget and test the wrong case.
    home().showUpdate.set(false);
    opened_.clear();
    auto scenario = sandbox_.api().data().scenario();
    scenario.update = c.update;
    setScenario(scenario);
    home().checkUpdateRequest();
    ASSERT_TRUE(waitFor([&] { return update() != nullptr; }));
    // A forced overlay has no close button at all, so the accessor returns null exactly when the
    // case is forced.
    EXPECT_EQ(update()->closeButton() == nullptr, c.forced);
    EXPECT_EQ(update()->geometry(), page().rect()) << "the layer covers the window";
    if (c.update == Update::optional) shot("update-optional");
    if (c.update == Update::forced) shot("update-forced");
    // The log keeps growing over the rounds, so each round compares with its own starting count.
    const auto events = logged("click_to_update");
    click(update()->updateButton());
    EXPECT_TRUE(waitFor([&] { return logged("click_to_update") == events + 1; }));
    QApplication::processEvents();
    EXPECT_EQ(home().showUpdate(), c.forced) << "a forced update stays";
    // An expected opening gets up to 5 seconds and ends the wait early; where none is expected,
    // 200 ms must pass with the list still empty. The size check then also catches a second
    // opening.
    waitFor([&] { return !opened_.empty(); }, c.opens ? 5000 : 200);
    EXPECT_EQ(opened_.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(opened_.front(), "https://sandbox.test/download/quenby-s5-proxy-2.4.0.deb");
    }
  }
  // The cross of an optional update hides it too; "no update" says so.
  auto scenario = sandbox_.api().data().scenario();
  scenario.update = Update::optional;
  setScenario(scenario);
  home().showUpdate.set(false);
  home().checkUpdateRequest();
  ASSERT_TRUE(waitFor([&] { return update() != nullptr; }));
  click(update()->closeButton());
  EXPECT_FALSE(home().showUpdate());
  scenario.update = Update::none;
  setScenario(scenario);
  home().checkUpdateRequest();
  EXPECT_TRUE(toastShown("No need to update"));
}

TEST_P(NoticeUpdateCdkTest, ARedeemCodeThatFailsKeepsTheDialogAndOneThatSucceedsClosesItsOwnDialog) {
  startSignedIn();
  home().showImportantNotice.set(false);
  // This user has not told the two-step reminder to stay away.
  shell_.registry().find<AppStores>()->preferences().setBool("NoRemindGoogleAuthenticator", false);
  // Text from an earlier visit is planted in the controller, so the empty field below proves that
  // opening the dialog clears it.
  home().cdkController.set("left over");
  click(topBar().cdkButton());
  auto* cdk = top<HomeCdkView>();
  ASSERT_NE(cdk, nullptr);
  EXPECT_EQ(cdk->size(), HomeCdkView::kSize);
  EXPECT_TRUE(cdk->field()->text().isEmpty()) << "emptied at each opening";
  shot("redeem-code");

  // An empty code is refused before any request: the toast appears and the request count stays at
  // 0.
  click(cdk->exchangeButton());
  EXPECT_TRUE(toastShown("please enter the Cdkey redeem code"));
  EXPECT_EQ(sent("/v1/ex_cdk"), 0u);

  QTest::keyClicks(cdk->field(), "USED-CDK");
  EXPECT_EQ(home().cdkController(), "USED-CDK");
  click(cdk->exchangeButton());
  EXPECT_TRUE(toastShown("This redeem code has already been used"));
  EXPECT_EQ(top<HomeCdkView>(), cdk) << "a refused code leaves the dialog open with its text";
  EXPECT_EQ(cdk->field()->text(), "USED-CDK");

  // The reply arrives while another dialog lies on top: only the redeem dialog closes.
  sandbox::ScriptedReply slow;
  // The delay leaves 400 ms between the click and the reply, in which the recharge prompt is
  // opened over the redeem dialog.
  slow.delay = std::chrono::milliseconds(400);
  slow.times = 1;
  sandbox_.api().script("/v1/ex_cdk", slow);
  cdk->field()->clear();
  QTest::keyClicks(cdk->field(), "SANDBOX-CDK");
  click(cdk->exchangeButton());
  alerts().showPromptRechargeAlert("https://sandbox.test/pay/isp");
  ASSERT_TRUE(waitFor([&] { return top<GoogleAuthenticatorReminderAlert>() != nullptr; }));
  EXPECT_TRUE(toastShown("Exchange successfully"));
  std::vector<QWidget*> open = dialogs().dialogs();
  // The stack goes from redeem dialog and prompt to prompt and reminder. Closing whatever lay on
  // top would have removed the prompt instead, and the count alone would still be 2, so the
  // entries are checked too.
  ASSERT_EQ(open.size(), 2u) << "the recharge prompt stays, the reminder of a first redemption opens";
  EXPECT_NE(dynamic_cast<PromptRechargeAlert*>(open[0]), nullptr);
  // The pointer is only compared, not followed: the dialog it named has been closed and may
  // already be deleted.
  EXPECT_EQ(std::find(open.begin(), open.end(), cdk), open.end());
  EXPECT_EQ(sandbox_.recordsOf("/v1/ex_cdk").back().formValue("cdkey"), "SANDBOX-CDK");

  // The reminder's set-up takes the road of every service address.
  auto model = login().loginModel();
  model.info->google_bind_url = "https://sandbox.test/security/2fa";
  login().loginModel.set(model);
  click(top<GoogleAuthenticatorReminderAlert>()->setUpButton());
  ASSERT_TRUE(waitFor([&] { return !opened_.empty(); }));
  EXPECT_EQ(opened_.back(), "https://sandbox.test/security/2fa");
}

TEST_P(NoticeUpdateCdkTest, AFirstRedemptionDoesNotRemindAUserWhoSaidDontRemindAgain) {
  startSignedIn();
  home().showImportantNotice.set(false);
  // Start from a user who has not opted out, so that the preference checked below can only come
  // from the click on the link.
  shell_.registry().find<AppStores>()->preferences().setBool("NoRemindGoogleAuthenticator", false);
  alerts().showGoogleAuthenticatorReminderAlert();
  click(top<GoogleAuthenticatorReminderAlert>()->dontRemindLink());
  ASSERT_TRUE(appConfig().getNoRemindGoogleAuthenticator());
  // The link closes the reminder as well, which gives the empty stack that the final count relies
  // on.
  ASSERT_EQ(dialogs().count(), 0);

  click(topBar().cdkButton());
  QTest::keyClicks(top<HomeCdkView>()->field(), "SANDBOX-CDK");
  click(top<HomeCdkView>()->exchangeButton());
  EXPECT_TRUE(toastShown("Exchange successfully"));
  // One request and the success toast show that the redemption went through, so the missing
  // reminder is due to the preference and not to a failed exchange.
  ASSERT_EQ(sandbox_.recordsOf("/v1/ex_cdk").size(), 1u);
  EXPECT_EQ(dialogs().count(), 0) << "the redeem dialog closed and no reminder opened";
}

INSTANTIATE_TEST_SUITE_P(Locales, NoticeUpdateCdkTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app
