// The dialog launcher and the home alerts, through the one dialog host of the window.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "SandboxImages.h"
#include "common/NetworkImage.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/alert/AccountExceptionAlert.h"
#include "pages/home/view/alert/ActivityPopupView.h"
#include "pages/home/view/alert/OpenAllPortIpInsufficientAlert.h"
#include "pages/home/view/alert/PromptRechargeAlert.h"
#include "pages/home/view/alert/TransferGlobalBalanceTipAlert.h"
#include "pages/home/view/alert/UnFavoriteAlert.h"
#include "pages/login/view/GoogleAuthenticatorReminderAlert.h"
#include "pages/login/view/LoginPage.h"
#include "pages/login/view/RegisterPage.h"

namespace app {
namespace {

using testing::waitFor;

// The test parameter is a locale name, stored as the application's language before the shell
// starts, so each test here runs once for each value listed at the end. Expected button texts go
// through tr() where they depend on that language. Every test drives one running window and reads
// the result from the dialog host, the opened addresses, the settings or the requests sent.
class HomeAlertsTest : public testing::HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Language and sign-in are stored before start(), so the shell comes up with both already in
  // place. A test that needs another service scenario has to set it before calling this. The
  // important notice is switched off once home exists, which keeps it out of the screenshots and
  // clicks that follow.
  void startSignedIn() {
    storeLanguage(GetParam());
    storeSignIn();
    start();
    home().showImportantNotice.set(false);
  }
};

// The steps run against one host and build on each other: each starts from the dialogs the
// previous one left, so they can't be reordered or removed singly. The expected flag is the host's
// isDialogOpen(), which follows tracked dialogs and not the mere presence of a dialog.
TEST_P(HomeAlertsTest, TrackedDialogsNeverStackWhilePlainOnesOpenAtOnce) {
  startSignedIn();
  auto& host = dialogs();
  struct Step {
    const char* action;
    std::function<void()> run;
    int count;
    bool tracked;
  };
  // The two expectations move separately. After the login dialog the host holds 1 with the flag
  // set, and the plain recharge alert makes it 2 with the flag still set. Later a lone plain
  // dialog gives 1 with the flag clear, which is why registration may open over it. The edit step
  // first pops registration, going from 2 to 1, and then opens its own dialog, back to 2.
  const std::vector<Step> steps = {
      {"login: tracked on top", [&] { alerts().showLoginPage(); }, 1, true},
      {"another sign-in dialog is dropped", [&] { alerts().showRegisterPage(); }, 1, true},
      {"a plain dialog over the tracked one leaves the flag", [&] { alerts().showPromptRechargeAlert("https://sandbox.test/pay"); }, 2, true},
      {"so sign-in launchers are still dropped", [&] { alerts().showForgotPasswordPage(); }, 2, true},
      {"pop back: the tracked one is on top again", [&] { host.pop(); }, 1, true},
      {"and sign-in launchers are dropped again", [&] { alerts().showGoogleAuthenticatorPage("d", {}, {}); }, 1, true},
      {"closing the login dialog clears the flag", [&] { host.pop(); }, 0, false},
      {"plain first", [&] { alerts().showUnFavoriteAlert("192.0.2.7", {}); }, 1, false},
      {"a sign-in dialog opens over a plain one", [&] { alerts().showRegisterPage(); }, 2, true},
      {"the static edit dialog is tracked", [&] { host.pop(); alerts().showLongProxyEditAlert(1, "ip", "p", "u", "r"); }, 2, true},
      {"so the login dialog waits", [&] { alerts().showLoginPage(); }, 2, true},
  };
  for (const Step& step : steps) {
    step.run();
    // Work queued by the step gets its turn before the host is counted.
    QApplication::processEvents();
    EXPECT_EQ(host.count(), step.count) << step.action;
    EXPECT_EQ(host.isDialogOpen(), step.tracked) << step.action;
  }
}

// Three cases share one window: a main account with an address, a main account with an empty one,
// and a child account. The list of opened addresses is not cleared between them, so its size stays
// at 1 after the first case.
TEST_P(HomeAlertsTest, ThePromptRechargeAlertSendsAMainAccountToPayAndAChildToItsMainAccount) {
  startSignedIn();
  alerts().showPromptRechargeAlert("https://sandbox.test/pay/isp");
  auto* main = top<PromptRechargeAlert>();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->button()->text().toStdString(), tr("Recharge"));
  shot("alert-prompt-recharge");
  click(main->button());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_.front(), "https://sandbox.test/pay/isp");
  EXPECT_EQ(dialogs().count(), 0);

  alerts().showPromptRechargeAlert("");
  click(top<PromptRechargeAlert>()->button());
  EXPECT_EQ(dialogs().count(), 0) << "no address: Recharge only closes";

  // This is a copy of the stored model, so the change takes effect through saveLoginModel. The
  // alert opened afterwards then offers Confirm where the main account had Recharge.
  auto child = *appConfig().getLoginModel();
  child.is_child = 1;
  appConfig().saveLoginModel(child);
  alerts().showPromptRechargeAlert("https://sandbox.test/pay/isp");
  auto* sub = top<PromptRechargeAlert>();
  EXPECT_EQ(sub->button()->text().toStdString(), tr("Confirm"));
  shot("alert-prompt-recharge-child");
  click(sub->button());
  // The condition is never true, so this simply lets 200 ms pass. A page opened by mistake would
  // have arrived by then and raised the count above 1.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(opened_.size(), 1u) << "a sub-account opens no page";
  alerts().showPromptRechargeAlert("https://sandbox.test/pay/isp");
  click(top<PromptRechargeAlert>()->closeButton());
  EXPECT_EQ(dialogs().count(), 0);
}

// The box writes its setting at each click, independently of the confirm button. Leaving the alert
// therefore cancels the action but keeps the setting.
TEST_P(HomeAlertsTest, UnFavoriteStoresItsBoxOnEveryClickEvenWhenLeftWithoutConfirming) {
  startSignedIn();
  int confirmed = 0;
  alerts().showUnFavoriteAlert("198.51.100.23", [&] { ++confirmed; });
  auto* alert = top<UnFavoriteAlert>();
  ASSERT_NE(alert, nullptr);
  EXPECT_FALSE(alert->checked());
  shot("alert-unfavorite");
  // An odd number of clicks leaves the setting at true. That value is needed below, to show that
  // an outside click doesn't undo it and that a new alert opens unchecked in spite of it.
  for (bool expected : {true, false, true}) {
    click(alert->checkBox());
    EXPECT_EQ(appConfig().getNoShowUnFavoriteAlert(), expected);
  }
  // A press inside the card that no control takes does not close it.
  QTest::mouseClick(alert, Qt::LeftButton, Qt::NoModifier, QPoint(alert->width() / 2, 12));
  EXPECT_EQ(dialogs().count(), 1);
  clickOutside();
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(confirmed, 0) << "outside: cancelled";
  EXPECT_TRUE(appConfig().getNoShowUnFavoriteAlert());

  alerts().showUnFavoriteAlert("198.51.100.23", [&] { ++confirmed; });
  EXPECT_FALSE(top<UnFavoriteAlert>()->checked()) << "unchecked at each opening";
  click(top<UnFavoriteAlert>()->unfavoriteButton());
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(dialogs().count(), 0);
}

// Both ways out of the alert are taken in turn. Extract runs the callback and closes; Recharge
// opens the payment page and leaves the callback alone, so the counter is still 1 at the end.
TEST_P(HomeAlertsTest, TheInsufficientBalanceAlertExtractsWhatTheBalanceAllowsOrRecharges) {
  startSignedIn();
  int extracted = 0;
  alerts().showOpenAllPortIpInsufficientAlert([&] { ++extracted; }, 7, 50);
  // The log entry is counted while the alert has been opened once, before the second opening could
  // add to it.
  EXPECT_TRUE(waitFor([&] { return logged("insufficient_stock_of_ip") == 1; }));
  auto* alert = top<OpenAllPortIpInsufficientAlert>();
  ASSERT_NE(alert, nullptr);
  shot("alert-insufficient-ips");
  click(alert->extractButton());
  EXPECT_EQ(extracted, 1);
  EXPECT_EQ(dialogs().count(), 0);
  alerts().showOpenAllPortIpInsufficientAlert([&] { ++extracted; }, 7, 50);
  click(top<OpenAllPortIpInsufficientAlert>()->rechargeButton());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_.front(), "https://sandbox.test/pay/isp");
  EXPECT_EQ(extracted, 1);
}

TEST_P(HomeAlertsTest, TheTransferTipCopiesItsTextAndGoesToTheTransferPage) {
  startSignedIn();
  // This alert is reached through the top bar rather than the launcher, and it may appear some
  // time after the click, hence the wait.
  click(topBar().tab(2));
  ASSERT_TRUE(waitFor([&] { return top<TransferGlobalBalanceTipAlert>() != nullptr; }));
  auto* tip = top<TransferGlobalBalanceTipAlert>();
  EXPECT_TRUE(tip->content()->toPlainText().contains("1000 IPs"));
  click(tip->copyButton());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Your account holds a global balance of 1000 IPs"));
  EXPECT_TRUE(toastShown("复制成功"));
  click(tip->goToButton());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_.front(), "https://sandbox.test/pay/transfer");
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(plainTextOfHtml("A plain sentence, no markup."), "A plain sentence, no markup.");
  // Entities are decoded before tags are removed: the input first becomes a bold element around
  // "escaped" followed by " bold", and then loses its tags. In the other order the decoded tags
  // would remain in the text.
  EXPECT_EQ(plainTextOfHtml("&lt;b&gt;escaped&lt;/b&gt; bold"), "escaped bold");
}

TEST_P(HomeAlertsTest, TheActivityPopUpShowsTheServicesPictureAndAnyCloseSwitchesTheNavigation) {
  // The scenario is a copy, changed and handed back before the start, because the pop-up is
  // awaited below without any further request from the test.
  auto scenario = sandbox_.api().data().scenario();
  scenario.popup = true;
  setScenario(scenario);
  startSignedIn();
  ASSERT_TRUE(waitFor([&] { return top<ActivityPopupView>() != nullptr; }));
  auto* popup = top<ActivityPopupView>();
  EXPECT_EQ(popup->image()->size(), ActivityPopupView::kImageSize);
  EXPECT_EQ(popup->closeButton()->size(), QSize(30, 30));
  ASSERT_TRUE(waitFor([&] { return popup->image()->hasImage(); })) << "the sandbox's own artwork";
  // The picture fades in, so the screenshot waits until the fade is over, with 100 ms to spare.
  QTest::qWait(NetworkImageView::kFadeMs + 100);
  shot("popup");
  click(popup->image());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_.front(), "https://sandbox.test/offer/summer");
  EXPECT_EQ(dialogs().count(), 1) << "the picture leaves the dialog open";
  // Opening the offer is not a close: the navigation's flag stays false until the dialog itself
  // goes.
  EXPECT_FALSE(home().leftNavigationViewModel.popupClosed());
  clickOutside();
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_TRUE(home().leftNavigationViewModel.popupClosed()) << "an outside click counts as closing";

  home().activePopupRequest();
  ASSERT_TRUE(waitFor([&] { return top<ActivityPopupView>() != nullptr; }));
  // The Enter event is sent by hand, so the hover check doesn't depend on where the real pointer
  // is.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(top<ActivityPopupView>()->closeButton(), &enter);
  EXPECT_TRUE(home().popupCloseHover());
  click(top<ActivityPopupView>()->closeButton());
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_TRUE(home().leftNavigationViewModel.popupClosed());
}

// Two kinds of failure are covered: an address that yields no picture, and a transfer larger than
// the loader accepts. The small picture between them shows that the same view can still load after
// a failure.
TEST_P(HomeAlertsTest, APopUpPictureThatNeverArrivesLeavesThePlaceholder) {
  startSignedIn();
  PopupModel model;
  model.img = "file:///etc/hostname";
  home().popupModel.set(model);
  alerts().showPopupViewAlert();
  auto* popup = top<ActivityPopupView>();
  std::optional<bool> loaded;
  // The handler is attached after the view has opened, so the test relies on the result being
  // reported later, from the event loop.
  QObject::connect(popup->image(), &NetworkImageView::finished, [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }));
  EXPECT_FALSE(*loaded);
  EXPECT_FALSE(popup->image()->hasImage());
  shot("popup-placeholder");

  // A real picture followed by more bytes than the cap: it would decode, but the transfer is
  // cut off first.
  const std::string png = *sandbox::SandboxImages::png("popup.png");
  // The two replies differ only in padding. With 0 extra bytes the body is the plain picture and
  // loads; with kMaxBytes extra the body exceeds the cap by exactly the size of the picture and
  // has to fail.
  for (const auto& [path, extra, loads] : {std::tuple{"/small.png", std::size_t{0}, true},
                                          std::tuple{"/huge.png", std::size_t(NetworkImageLoader::kMaxBytes), false}}) {
    sandbox::ScriptedReply reply;
    reply.body = png + std::string(extra, '\0');
    sandbox_.api().script(path, reply);
    // The previous result is cleared before the new address is set; otherwise the wait would end
    // at once on the old value.
    loaded.reset();
    popup->image()->setAddress(QString::fromStdString(sandbox_.base(sandbox::ApiServer::pc) + path));
    ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }, 30000)) << path;
    EXPECT_EQ(*loaded, loads) << path;
  }
}

// The frozen replies must be scripted before the shell starts, since its first requests are the
// ones that should meet them. That is why this test does the start-up steps itself instead of
// calling startSignedIn().
TEST_P(HomeAlertsTest, SeveralFrozenAccountRepliesAtStartUpOpenOneAlertThatStays) {
  storeLanguage(GetParam());
  sandbox::ScriptedReply frozen;
  frozen.code = 3000;
  frozen.msg = "account frozen";
  for (const char* path : {"/v1/config", "/v1/banner", "/v2/support_la", "/v1/checkip"}) sandbox_.api().script(path, frozen);
  storeSignIn();
  startShell();
  // Several of the scripted paths must have been requested before alerts are counted, or a single
  // alert would prove nothing about duplicates.
  ASSERT_TRUE(waitFor([&] { return sent("/v1/checkip") > 0 && sent("/v2/support_la") > 0 && sent("/v1/banner") > 0; }));
  ASSERT_TRUE(waitFor([&] { return top<AccountExceptionAlert>() != nullptr; }));
  // Another 300 ms gives late replies the chance to open a second alert.
  waitFor([] { return false; }, 300);
  int alertsOpen = 0;
  // The comparison adds 1 for a dialog of this type and 0 for another. The whole stack is
  // searched, not just its top, so a hidden duplicate would be found.
  for (QWidget* dialog : dialogs().dialogs()) alertsOpen += dynamic_cast<AccountExceptionAlert*>(dialog) != nullptr;
  EXPECT_EQ(alertsOpen, 1);
  home().showImportantNotice.set(false);
  shot("alert-account-exception");
  clickOutside();
  EXPECT_NE(top<AccountExceptionAlert>(), nullptr) << "it cannot be closed";
}

// Each dialog is opened alone and sent one Escape. One confirmation counter is shared by the
// dialogs that take a callback, so a single confirmation anywhere would show at the end.
TEST_P(HomeAlertsTest, EscapeDoesWhatAClickOutsideDoesAndDeclinesEveryConfirmation) {
  startSignedIn();
  QApplication::setActiveWindow(&window());
  // The key goes to the widget holding the focus, as a real key press would, and to the active
  // window if nothing has it.
  const auto escape = [] {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Escape);
  };
  escape();
  EXPECT_EQ(dialogs().count(), 0) << "with no dialog open Escape does nothing";

  int confirmed = 0;
  const auto count = [&confirmed] { ++confirmed; };
  const DeleteTodayListConfirmation deleteToday{"Tips", "Are you sure you want to delete the proxy IP:", "192.0.2.7",
                                                "total 1 IP", "OK"};
  struct Case {
    const char* dialog;
    std::function<void()> open;
    bool closes;
  };
  // The last two entries must survive Escape: the two-step sign-in step and the account alert stay
  // open until they are popped by the test.
  const std::vector<Case> cases = {
      {"unfavourite", [&] { alerts().showUnFavoriteAlert("192.0.2.7", count); }, true},
      {"delete today's IPs", [&] { alerts().showDeleteTodayListAlert(deleteToday, count); }, true},
      {"delete a used static IP", [&] { alerts().showDeleteStaticUsedAlert("203.0.113.4", count); }, true},
      {"nothing to delete", [&] { alerts().showDeleteTodayListEmptyAlert("Tips", "No expired IPs"); }, true},
      {"recharge", [&] { alerts().showPromptRechargeAlert("https://sandbox.test/pay"); }, true},
      {"insufficient balance", [&] { alerts().showOpenAllPortIpInsufficientAlert(count, 1, 3); }, true},
      {"redeem code", [&] { alerts().showCdkViewAlert(); }, true},
      {"language", [&] { alerts().showLanguageSelectViewAlert(); }, true},
      {"feedback", [&] { alerts().showFeedbackViewAlert(); }, true},
      {"message centre", [&] { alerts().showMessageCenterViewAlert(); }, true},
      {"two-step reminder", [&] { alerts().showGoogleAuthenticatorReminderAlert(); }, true},
      {"login", [&] { alerts().showLoginPage(); }, true},
      {"registration, a whole layer", [&] { alerts().showRegisterPage(); }, true},
      {"the two-step sign-in step", [&] { alerts().showGoogleAuthenticatorPage("demo@sandbox.test", {}, {}); }, false},
      {"account exception", [&] { alerts().showAccountExceptionAlert(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    c.open();
    QApplication::processEvents();
    ASSERT_EQ(dialogs().count(), 1);
    escape();
    EXPECT_EQ(dialogs().count(), c.closes ? 0 : 1);
    // A dialog that refused to close is removed here, so the next case again starts from an empty
    // host.
    if (!c.closes) dialogs().pop();
  }
  EXPECT_EQ(confirmed, 0) << "Escape declines, it never confirms";
  EXPECT_FALSE(appConfig().getNoShowUnFavoriteAlert());
  waitFor([] { return false; }, 200);
  // Declining must not reach the service either: after the short wait, the requests for both
  // deletions and for the favourite add up to 0.
  EXPECT_EQ(sent("/api/del_tl_ip") + sent("/api/del_static_used") + sent("/api/collect"), 0u);

  // Only the dialog on top goes, also while the keyboard focus is on a field behind the barrier.
  alerts().showPromptRechargeAlert("https://sandbox.test/pay");
  alerts().showUnFavoriteAlert("192.0.2.7", count);
  QLineEdit* behind = nullptr;
  // The first visible field that is not inside the dialog host is taken, so it lies in the page
  // behind the barrier.
  for (auto* field : window().findChildren<QLineEdit*>()) {
    if (!behind && field->isVisible() && !dialogs().isAncestorOf(field)) behind = field;
  }
  ASSERT_NE(behind, nullptr);
  behind->setFocus();
  // Without this check the key could go elsewhere and the test would pass without covering a focus
  // behind the barrier.
  ASSERT_EQ(QApplication::focusWidget(), behind);
  QTest::keyClick(behind, Qt::Key_Escape);
  // Two dialogs were open and one is left. The next line confirms that it is the lower one, so the
  // upper one was closed.
  ASSERT_EQ(dialogs().count(), 1);
  EXPECT_NE(top<PromptRechargeAlert>(), nullptr);
  escape();
  EXPECT_EQ(dialogs().count(), 0);

  // What follows an outside click follows Escape too.
  alerts().showPopupViewAlert();
  ASSERT_NE(top<ActivityPopupView>(), nullptr);
  escape();
  EXPECT_TRUE(home().leftNavigationViewModel.popupClosed());
}

// Both locales run the complete set of tests, so a text that fits or matches in only one of them
// is noticed.
INSTANTIATE_TEST_SUITE_P(Locales, HomeAlertsTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app
