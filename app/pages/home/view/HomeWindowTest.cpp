// The main window's shell and navigation as a user meets it.
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPropertyAnimation>
#include <QTest>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

#include "Engine.h"
#include "EntryPoints.h"
#include "common/WindowUtil.h"
#include "pages/home/view/HomeMainlandTip.h"
#include "pages/home/view/HomePersonalCenterView.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/login/view/LoginPage.h"

namespace app {
namespace {

using testing::waitFor;

// Drives the whole main window through the shared fixture: each test stores a sign-in, calls
// start(), then clicks or sends events and compares the controller's state with what the widgets
// show. Whatever the first window must already know, such as the language, the scenario or an
// edited account, has to be stored before start(). Answers that come later are awaited with
// waitFor, while sent() counts requests by path and opened_ collects the addresses handed to the
// browser. The parameterised class repeats its tests per language; HomeShellTest runs each of its
// own once.
class HomeWindowTest : public testing::HomeWindowFixture, public ::testing::WithParamInterface<const char*> {};

// Every text of a widget tree, to find what a panel shows.
// The strip over the ISP lists (it has no meta-object of its own, so findChild cannot tell it).
HomeRightTopView* stripOf(QWidget* panel) {
  // The first match wins. A panel without a strip gives nullptr, so a caller has to be on a mode
  // that has one.
  for (auto* widget : panel->findChildren<QWidget*>()) {
    if (auto* strip = dynamic_cast<HomeRightTopView*>(widget)) return strip;
  }
  return nullptr;
}

bool shows(QWidget* root, const std::string& text) {
  // Only a visible label with exactly this text counts, so a label left hidden in the tree does
  // not pass for one on screen.
  for (auto* label : root->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text().toStdString() == text) return true;
  }
  return false;
}

TEST_P(HomeWindowTest, AStoredSignInOpensTheFullWindowAndEachTabSwitchesTheMode) {
  storeLanguage(GetParam());
  storeSignIn();
  start();
  EXPECT_EQ(alerts().loginPage(), nullptr) << "no login dialog with a stored sign-in";
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_TRUE(std::any_of(engineCalls_.begin(), engineCalls_.end(), [](const auto& c) { return c.method == "start"; }));
  // The engine comes up on its own time, so its port is polled for up to 30 seconds instead of
  // being read once.
  ASSERT_TRUE(waitFor([&] { return ::engine::processEngine().apiPort() == apiPort_; }, 30000));

  // The top bar: three tabs from x 244, 40 apart; the account's name; the strip's figures.
  auto& bar = topBar();
  EXPECT_EQ(bar.height(), HomeTopBar::kHeight);
  EXPECT_EQ(bar.tab(1)->x(), HomeTopBar::kTabsLeft);
  // QRect::right() is the last pixel inside the tab, hence the + 1. A tab at x 244 that is 100
  // wide has right() 343, so the next one starts at 344 + 40 = 384.
  EXPECT_EQ(bar.tab(2)->x(), bar.tab(1)->geometry().right() + 1 + HomeTopBar::kTabSpacing);
  EXPECT_EQ(bar.accountLabel()->textLabel()->text(), "demo");
  auto* strip = stripOf(page().modePanel());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->ipsNumberLabel()->text(), "1000");
  EXPECT_EQ(strip->localIpLabel()->text(), "203.0.113.45");
  EXPECT_FALSE(strip->returnIpLabel()->isVisible()) << "no returned IPs";
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::importantNotice) != nullptr; }));
  shot("main-window-isp");

  struct Mode {
    int type;
    const char* name;
    const char* screen;
  };
  // The ISP page is already open, so it comes last: coming back to it from Settings is then a real
  // switch and not a click on the current tab.
  for (const Mode& mode : {Mode{2, "Long-term Proxy", "main-window-static"}, Mode{3, "Settings", "main-window-settings"},
                           Mode{1, "ISP Proxy", "main-window-isp-again"}}) {
    SCOPED_TRACE(mode.name);
    click(bar.tab(mode.type));
    EXPECT_EQ(home().homeType(), mode.type);
    // Exactly one tab may be selected. For type 2 this expects false, true, false, which also
    // catches an old tab that stays lit.
    for (int other = 1; other <= 3; ++other) EXPECT_EQ(bar.tab(other)->selected(), other == mode.type);
    QApplication::processEvents();
    // The ISP and static pages are recognised by their class, Settings by its visible title in the
    // current language.
    if (mode.type == 1) {
      EXPECT_NE(dynamic_cast<HomeIspProxyView*>(page().modePanel()), nullptr) << "the ISP page";
    } else if (mode.type == 2) {
      EXPECT_NE(dynamic_cast<HomeLongProxyView*>(page().modePanel()), nullptr) << "the static page";
    } else {
      EXPECT_TRUE(shows(page().modePanel(), tr(mode.name))) << "the panel of the chosen mode only";
    }
    if (mode.type == 2) {
      // An account with a global balance is told once per run about its transfer.
      ASSERT_TRUE(waitFor([&] { return dialogs().count() == 1; }));
      shot("transfer-tip");
      // The tip has to be gone before the loop clicks the next tab, and the count has to be back
      // at 0 for the once-per-run check after the loop.
      clickOutside();
      EXPECT_EQ(dialogs().count(), 0);
      continue;
    }
    if (mode.type == 3) shot(mode.screen);
  }
  click(bar.tab(2));
  // A condition that is never true makes this a plain wait of 300 ms. Without it the count below
  // could be read before a second tip had time to open.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(dialogs().count(), 0) << "the tip is considered once per run";
  // The tabs were clicked four times by now, yet the notices were asked for once: changing the
  // mode does not fetch them again.
  EXPECT_EQ(sent("/v2/msg/all_notice"), 1u);
  home().showImportantNotice.set(false);
  shot("main-window-static");
}

// The banner follows the latest check: shown at start, hidden by its cross, shown again by a check
// that still answers mainland, and hidden by the first one that does not.
TEST_P(HomeWindowTest, TheMainlandBannerComesWithTheIpCheckAndItsCrossHidesItUntilTheNext) {
  storeLanguage(GetParam());
  // This is a copy, so a change to it has no effect until setScenario() hands it over. The same
  // copy is changed again further down.
  auto scenario = sandbox_.api().data().scenario();
  scenario.mainlandAddress = true;
  setScenario(scenario);
  storeSignIn();
  start();
  ASSERT_TRUE(waitFor([&] { return home().showMainlandTip(); }));
  auto* banner = page().mainlandTip();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->geometry(), HomeMainlandTip::kGeometry);
  // While the address counts as a mainland one, the controller holds this dash text in place of an
  // IP.
  EXPECT_EQ(home().localIp(), "----");
  home().showImportantNotice.set(false);
  shot("mainland-banner");
  click(static_cast<HomeMainlandTip*>(banner)->closeButton());
  // Checked without waiting, because the cross needs no answer from the service. The checks below
  // do need one and are awaited.
  EXPECT_FALSE(banner->isVisible());

  auto* strip = stripOf(page().modePanel());
  click(strip->checkLink());
  // The same banner pointer is used to the end of the test, which relies on the page hiding and
  // showing one widget and not building a new one.
  ASSERT_TRUE(waitFor([&] { return banner->isVisible(); }));
  scenario.mainlandAddress = false;
  setScenario(scenario);
  click(strip->checkLink());
  ASSERT_TRUE(waitFor([&] { return !banner->isVisible(); }));
  EXPECT_EQ(home().localIp(), "203.0.113.45");
  EXPECT_TRUE(toastShown("The local IP address is refreshed successfully"));
}

// Two tests with two languages make four runs. The value reaches a test through GetParam().
INSTANTIATE_TEST_SUITE_P(Locales, HomeWindowTest, ::testing::Values("en", "zh-tw"));

class HomeShellTest : public testing::HomeWindowFixture {};

TEST_F(HomeShellTest, ASubAccountSeesTwoTabsAndCannotRedeemCodes) {
  storeSignIn(testing::kChildUser, testing::kChildPassword);
  start();
  EXPECT_TRUE(topBar().tab(1)->isVisible());
  EXPECT_FALSE(topBar().tab(2)->isVisible()) << "no Long-term Proxy for a sub-account";
  EXPECT_TRUE(topBar().tab(3)->isVisible());
  // The refusal is decided in the window itself: a toast appears, no dialog opens and no code
  // request leaves.
  click(topBar().cdkButton());
  EXPECT_TRUE(toastShown("No exchange support"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(sent("/v1/ex_cdk"), 0u);
}

TEST_F(HomeShellTest, TheAccountMenuOpensOnHoverClosesWhereverTheUserMovesOnAndSignedOutOpensTheLogin) {
  storeSignIn();
  start();
  home().showImportantNotice.set(false);
  auto* label = topBar().accountLabel();
  // An Enter event sent by hand stands for the pointer, so the test does not depend on where the
  // real cursor is. The same event reopens the menu for each move below.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(label, &enter);
  EXPECT_TRUE(home().showPersonalCenter()) << "hovering opens it, no click";
  ASSERT_NE(page().layer(HomePage::Layer::personalCenter), nullptr);
  const QRect card = page().layer(HomePage::Layer::personalCenter)->geometry();
  EXPECT_EQ(card.top(), 40);
  // right() is one less than the card's outer edge, hence the - 1. On a page 1000 wide, a card
  // with right() 939 leaves 1000 - 939 - 1 = 60.
  EXPECT_EQ(page().width() - card.right() - 1, 60);
  EXPECT_EQ(dialogs().count(), 0) << "signed in: no login dialog";
  shot("personal-centre-open");

  // It closes wherever the user moves on, as the lists do; a press inside it keeps it.
  auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
  ASSERT_NE(isp, nullptr);
  HomeListView* lines = isp->proxyListPanel()->list();
  // keepsTheMenu defaults to false, so a move that should close the menu leaves it out; only the
  // press inside the card sets it.
  struct Move {
    const char* name;
    std::function<void()> moveOn;
    bool keepsTheMenu = false;
  };
  const Move moves[] = {
      {"a press on the window's background",
       [&] { QTest::mouseClick(&page(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500)); }},
      {"Escape", [&] { pressEscape(); }},
      {"a press into the filter's IP field, then typing",
       [&] {
         QLineEdit* field = lines->searchBar()->startIpEdit();
         click(field);
         QTest::keyClicks(field, QStringLiteral("8.8"));
         // The press must do both jobs: close the menu and give the field the focus. If the menu
         // swallowed the press or the keys, the text would not be 8.8.
         EXPECT_EQ(field->text(), QStringLiteral("8.8"));
         // Emptied so that the typed text does not carry over into the later moves.
         field->clear();
       }},
      {"Tab from the filter's IP field to the next",
       [&] {
         QLineEdit* field = lines->searchBar()->startIpEdit();
         field->setFocus();
         QTest::keyClick(field, Qt::Key_Tab);
         // Tab has to keep its usual effect as well, so the focus must have left the field while
         // the menu closes.
         EXPECT_FALSE(field->hasFocus());
       }},
      {"a press on a row of the proxy list",
       [&] {
         QTableView* rows = lines->rows();
         // A table view takes its mouse presses on the viewport, and visualRect() is in the
         // viewport's coordinates, so the click goes there and not to the view.
         QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 2)).center());
       }},
      {"another window taking the focus, and back", [&] { leaveForAnotherWindow(); }},
      {"minimise and restore", [&] { minimiseAndRestore(); }},
      {"a press on the card's own account line",
       [&] {
         // Looked up when the move runs: the layer is null while the menu is closed, so a pointer
         // taken before the loop would not do.
         auto* card = dynamic_cast<HomePersonalCenterView*>(page().layer(HomePage::Layer::personalCenter));
         ASSERT_NE(card, nullptr);
         click(card->idLabel());
       },
       true},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    QApplication::sendEvent(label, &enter);
    ASSERT_TRUE(home().showPersonalCenter());
    move.moveOn();
    QApplication::processEvents();
    EXPECT_EQ(home().showPersonalCenter(), move.keepsTheMenu);
    // The flag and the widget are checked separately, since a cleared flag with the card still on
    // screen would be wrong too.
    EXPECT_EQ(page().layer(HomePage::Layer::personalCenter) != nullptr, move.keepsTheMenu);
    // Closes the menu after the move that keeps it open. Otherwise the next round's check that
    // hovering opened it could pass on leftover state.
    home().showPersonalCenter.set(false);
  }

  login().logout();
  ASSERT_TRUE(waitFor([&] { return !login().isLogin(); }));
  EXPECT_EQ(label->textLabel()->text().toStdString(), tr("Log In"));
  click(label);
  EXPECT_TRUE(home().showPersonalCenter());
  ASSERT_NE(top<LoginPage>(), nullptr) << "signed out, the click opens the login dialog too";
}

TEST_F(HomeShellTest, TheStripOpensOnlyTheAccountsWebAddressesAndRefreshesTheBalance) {
  storeSignIn();
  auto model = *config().getLoginModel();
  model.info->return_ip = 12;
  model.info->return_ip_detail = "https://sandbox.test/return-record";
  config().saveLoginModel(model);
  start();
  auto* strip = stripOf(page().modePanel());
  // The sign-in of this run answers return_ip 0; the stored one is what the strip showed first.
  login().loginModel.set(model);
  EXPECT_TRUE(strip->returnIpLabel()->isVisible());
  EXPECT_EQ(strip->returnIpLabel()->text(), "+12");
  EXPECT_EQ(strip->returnRecordButton()->toolTip().toStdString(), tr("Click to view the unavailable balance return record."));
  click(strip->returnRecordButton());
  click(strip->rechargeLink());
  // Addresses reach opened_ some time after the click, so the test waits for both and then
  // compares them in the order of the clicks.
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 2; }));
  EXPECT_EQ(opened_, (std::vector<QString>{"https://sandbox.test/return-record", "https://sandbox.test/pay/isp"}));

  // Starting up may already have asked for this, so the refresh is measured as one more than the
  // count before it.
  const auto before = sent("/v3/user/get_ip");
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(strip->refreshButton(), &enter);
  EXPECT_TRUE(home().isIpsRefreshHover());
  click(strip->refreshButton());
  EXPECT_TRUE(toastShown("The number of remaining IPs was successfully obtained"));
  EXPECT_EQ(sent("/v3/user/get_ip"), before + 1);
}

TEST_F(HomeShellTest, TheApiEntryFadesTheApiPageInWithoutWindowButtonsAndReturnComesBack) {
  storeSignIn();
  start();
  QWindow* frame = window().windowHandle();
  ASSERT_NE(frame, nullptr);
  // Without CustomizeWindowHint the platform picks the buttons itself, which counts as offering
  // them. With it, a close, minimise or maximise hint must be present: CustomizeWindowHint with
  // WindowTitleHint alone gives false.
  const auto buttonsOffered = [frame] {
    const Qt::WindowFlags flags = frame->flags();
    return !flags.testFlag(Qt::CustomizeWindowHint) ||
           (flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)) != Qt::WindowFlags();
  };
  EXPECT_TRUE(buttonsOffered());
  home().clickLeftButton(5);
  ASSERT_NE(routes().apiPage(), nullptr);
  EXPECT_EQ(routes().currentWidget(), routes().apiPage());
  EXPECT_FALSE(WindowUtil::windowButtonsVisible(window()));
  // The frame the window manager draws offers no button, keeps its title bar, and is the same
  // window, still shown.
  EXPECT_FALSE(buttonsOffered());
  EXPECT_TRUE(frame->flags().testFlag(Qt::WindowTitleHint));
  EXPECT_EQ(window().windowHandle(), frame);
  EXPECT_TRUE(window().isVisible());
  // The page fades in over 300 ms, then draws without the effect.
  auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(routes().apiPage()->graphicsEffect());
  ASSERT_NE(opacity, nullptr);
  // Read right after the click, before the event loop can carry the fade to its end.
  EXPECT_LT(opacity->opacity(), 1.0);
  // The animation has no name, so it is found by type among the page's direct children. One
  // parented elsewhere would be missed.
  auto* fade = routes().apiPage()->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 300);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
  ASSERT_TRUE(waitFor([&] { return routes().apiPage()->graphicsEffect() == nullptr; }));
  home().clickLeftButton(5);
  // The two are the home page and the API page; the second click on the entry must not push
  // another.
  EXPECT_EQ(routes().count(), 2) << "pushed once";
  auto* api = dynamic_cast<IspApiPage*>(routes().apiPage());
  ASSERT_NE(api, nullptr);
  click(api->returnButton());
  // The page has left the routes by now, so api must not be used after the click on its return
  // button.
  EXPECT_EQ(routes().apiPage(), nullptr);
  EXPECT_EQ(routes().currentWidget(), &page());
  EXPECT_TRUE(WindowUtil::windowButtonsVisible(window()));
  EXPECT_TRUE(buttonsOffered());
  EXPECT_EQ(window().windowHandle(), frame);
}

TEST_F(HomeShellTest, AddressesFromTheServiceOpenOnlyWhenTheyAreHttpOrHttps) {
  storeSignIn();
  start();
  struct Case {
    // Optional, so that a missing address is tried as well as an empty one.
    std::optional<std::string> address;
    bool opens;
  };
  const Case cases[] = {{"https://sandbox.test/offer", true},
                        {"http://sandbox.test/offer", true},
                        {"HTTPS://sandbox.test/upper", true},
                        {"mailto:support@sandbox.test", false},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"/usr/bin/xterm", false},
                        {"https://", false},
                        {"", false},
                        {std::nullopt, false}};
  for (const Case& each : cases) home().jumpBrowser(each.address);
  waitFor([&] { return opened_.size() >= 3; });
  // The three expected addresses are in by now; the extra 200 ms let a wrongly accepted fourth one
  // show up before the list is compared.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(opened_, (std::vector<QString>{"https://sandbox.test/offer", "http://sandbox.test/offer",
                                           "https://sandbox.test/upper"}));

  // Links inside HTML from the service take the same road.
  opened_.clear();
  const QString picture = sandbox_.home_.path() + "/local.png";
  // The picture must really exist, or the empty images below would prove nothing.
  ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
  ServiceHtmlView view([&](const QUrl& url) { home().jumpBrowser(url.toString().toStdString()); });
  view.setHtml("<a href=\"mailto:a@b.c\">mail</a> <a href=\"https://sandbox.test/status\">status</a>"
               "<img src=\"file://" + picture + "\"><img src=\"local.png\">");
  // The mail link goes first. If it were let through, it would be at the front of opened_ in place
  // of the status page.
  emit view.anchorClicked(QUrl("mailto:a@b.c"));
  emit view.anchorClicked(QUrl("https://sandbox.test/status"));
  ASSERT_TRUE(waitFor([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_.front(), "https://sandbox.test/status");
  // The picture is asked for both by its full file address and by a bare relative name.
  for (const QUrl& address : {QUrl::fromLocalFile(picture), QUrl("local.png")}) {
    EXPECT_TRUE(qvariant_cast<QImage>(view.document()->resource(QTextDocument::ImageResource, address)).isNull())
        << "no picture is read from the disk: " << address.toString().toStdString();
  }
}

TEST_F(HomeShellTest, TheWindowSpeaksTheNewLanguageAtOnce) {
  storeSignIn();
  start();
  EXPECT_EQ(topBar().tab(1)->textLabel()->text().toStdString(), tr("ISP Proxy"));
  shell_.root()->setLocale("zh-tw");
  QApplication::processEvents();
  // tr() is called again after the change, so the label of the window already open is compared
  // with the text of the new language.
  EXPECT_EQ(topBar().tab(1)->textLabel()->text().toStdString(), tr("ISP Proxy"));
  EXPECT_NE(tr("ISP Proxy"), "ISP Proxies");
}

}  // namespace
}  // namespace app
