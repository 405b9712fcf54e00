// The window as a customer pokes at it, against the stand-in with the engine in-process and a
// port bound through the stand-in's exit: every mode, each entry of the left navigations, the
// API pages, the layers, menus and dialogs the pages open without spending. On each, a press
// on a grid of points (controls and empty spots alike), Escape, and a switch to the next
// language; afterwards the window still answers, nothing was spent and the port still relays.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"
#include "EntryPoints.h"
#include "StaticStock.h"
#include "TranslationMgr.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/LineExit.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/api/HomeTodayListApiLinkView.h"
#include "pages/home/view/api/HomeTodayListApiView.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/home/view/longProxy/LongChangeIpChoice.h"
#include "pages/home/view/settings/HomeSettingRightView.h"

namespace app::testing {
namespace {

// Points this far apart land on every empty stretch of a screen and on most of its controls;
// a finer grid makes the crawl under the sanitizers slower still.
constexpr int kGridStep = 60;

// The screens are crawled in this many parts, each a test of its own with its own window:
// ctest runs them side by side, and on a slow machine each stays within its time bound.
constexpr int kParts = 6;

// What the service holds that a spending call would lower.
struct Balances {
  std::int64_t ipNum = 0;
  std::int64_t balance = 0;
  std::vector<std::int64_t> packages;
  bool operator==(const Balances&) const = default;
};

class WindowCrawlE2eTest : public LineExit, public HomeWindowFixture, public ::testing::WithParamInterface<int> {
 protected:
  WindowCrawlE2eTest() : HomeWindowFixture(address()) {}

  // A place on the screen (a page, a layer, a menu, a dialog) and how to reach it from the ISP
  // page's proxy list; open gives the widget whose area is pressed. In the port-forward list a
  // tap on a row's Free frees its port, as it should.
  struct Visit {
    std::string name;
    std::function<QWidget*()> open;
    bool mayFree = false;
  };

  // Signed in with a today-list row (a favourite too) and two used static IPs, the transfer tip
  // of the first entry into the static mode seen, and the first port drawn through the local API.
  void startWithABoundPort() {
    storeSignIn();
    port_ = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
    putToday();
    ASSERT_NO_FATAL_FAILURE(takeStaticIps());
    start();
    ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
    home().showImportantNotice.set(false);
    ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !home().isLineListLoading(); }, 30000));
    // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
    ASSERT_TRUE(waitFor([&] { return sent("/api/get_tl") > 0 && !overlay().loadingShown(); }, 30000));
    home().clickLeftButton(2);
    ASSERT_TRUE(waitFor([&] { return !home().todayList().empty() && !home().isTodayListLoading(); }));
    std::optional<bool> collected;
    home().collectRequest(1, home().todayList().front().ip, [&](const auto&) { collected = true; });
    ASSERT_TRUE(waitFor([&] { return collected.has_value() && !overlay().loadingShown(); }));
    home().getCollectListRequest();
    ASSERT_TRUE(waitFor([&] { return !home().favoriteList().empty(); }));
    click(topBar().tab(2));
    ASSERT_TRUE(waitFor([&] { return dialogs().count() == 1; }));
    clickOutside();
    click(topBar().tab(1));
    home().clickLeftButton(1);
    ASSERT_NO_FATAL_FAILURE(drawOntoThePort());
    QApplication::setActiveWindow(&window());
  }
  void putToday() {
    const auto& line = sandbox_.api().data().catalog().lines().front();
    sandbox_.api().data().putToday(kDemoUser, {line, std::to_string(std::time(nullptr)), line.country, "isp"});
  }
  // One in order (its action renews), one offline (its action changes the IP).
  void takeStaticIps() {
    sandbox::StaticStock& stock = sandbox_.api().data().staticStock();
    for (const std::string country : {"United States", "United Kingdom"}) {
      const auto free = stock.freeLines(2, country);
      ASSERT_FALSE(free.empty()) << country;
      const auto taken = stock.take(kDemoUser, free.front().ip, sandbox::kTakeFromList, std::time(nullptr));
      const auto* record = std::get_if<sandbox::StaticTake>(&taken);
      ASSERT_NE(record, nullptr) << country;
      if (country == "United Kingdom") stock.setCondition(kDemoUser, record->id, {.offline = true});
    }
  }
  void drawOntoThePort() {
    const std::string drawn = curl({QString::fromStdString(
        "http://127.0.0.1:" + std::to_string(apiPort_) + "/v1/ips?num=1&port=" + std::to_string(port_))});
    ASSERT_NE(drawn.find(":" + std::to_string(port_)), std::string::npos) << drawn;
    ASSERT_EQ(throughPort(), "hello-e2e");
  }
  std::string throughPort() {
    return curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + std::to_string(port_)),
                 QString::fromStdString("http://127.0.0.1:" + std::to_string(target_.port()) + "/")});
  }
  bool engineBound() {
    const auto session = ::engine::processEngine().session(port_);
    return session && session->isBound();
  }
  bool windowShowsBound() {
    const auto entry = home().portForwards().entry(std::to_string(port_));
    return entry && !entry->bindIP.value_or("").empty();
  }
  Balances balances() {
    const auto account = sandbox_.api().data().account(kDemoUser);
    Balances now{account ? account->ipNum : -1, account ? account->balance : -1, {}};
    for (const auto& package : sandbox_.api().data().staticStock().packages(kDemoUser)) now.packages.push_back(package.balance);
    return now;
  }

  // The mode, the entry of its navigation, the settings pane, the API page and its tabs.
  std::vector<int> screen() {
    return {home().homeType(), home().leftNavigationViewModel.selectedEntry,
            home().longProxyViewModel.longLeftNavigationViewModel.showUsedList() ? 1 : 0,
            home().settingViewModel.settingPageIndex(), routes().apiPage() ? 1 : 0, home().apiPageIndex(),
            home().todayListApiIndex()};
  }
  // Presses every point of a grid over the visit's area, each taken by whatever the screen
  // shows on top there once no toast covers it; the button goes up off the window, so every
  // press lands while no button fires. A press that leaves the screen (a tab, an entry of the
  // navigation) or closes the menu pressed is followed by the visit opened again, so each
  // point is pressed on the screen visited. The top-level widget is looked up at every press,
  // as it may take a new native window.
  void pressGrid(const Visit& visit, QWidget* area) {
    QPointer<QWidget> top = area->window();
    const QRect box(area->mapTo(top, QPoint(0, 0)), area->size());
    const std::vector<int> visited = screen();
    const QPoint away(-kGridStep, -kGridStep);
    for (int y = box.top() + kGridStep / 2; y < box.bottom(); y += kGridStep) {
      for (int x = box.left() + kGridStep / 2; x < box.right(); x += kGridStep) {
        if (!top || !top->isVisible() || screen() != visited) {
          leave();
          QWidget* again = visit.open();
          ASSERT_NE(again, nullptr) << "opened again for " << x << "," << y;
          top = again->window();
        }
        ASSERT_TRUE(waitFor([&] { return !overlay().isVisible(); })) << overlay().shownText().toStdString();
        QWindow* handle = top->windowHandle();
        ASSERT_NE(handle, nullptr);
        QTest::mousePress(handle, Qt::LeftButton, {}, {x, y});
        QTest::mouseRelease(handle, Qt::LeftButton, {}, away);
        QApplication::processEvents();
      }
    }
  }
  void pressEscape() {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &window(), Qt::Key_Escape);
    QApplication::processEvents();
  }
  void switchLanguage() {
    const auto& locales = TranslationMgr::kLocales;
    locale_ = std::string(locales[++switches_ % locales.size()]);
    shell_.root()->setLocale(locale_);
    QApplication::processEvents();
  }
  // Back on the ISP page's proxy list with nothing over it.
  void leave() {
    if (RowContextMenu* menu = RowContextMenu::current()) menu->close();
    while (dialogs().count() > 0) dialogs().pop();
    routes().popApiPage();
    for (auto* layer : {&home().showPortForwardList, &home().showPersonalCenter, &home().showPortForwardGuide,
                        &home().showTestRecordGuide, &home().showMainlandTip, &home().showUpdate,
                        &home().longProxyViewModel.isShowStaticDetails}) {
      if ((*layer)()) layer->set(false);
    }
    home().closeAllPopupView();
    // The event loop of the application would delete what went (the page of the last language,
    // closed menus and dialogs) once back in it; the test has no such loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    home().settingViewModel.settingPageIndex.set(0);
    home().isBatchManagement.set(false);
    click(topBar().tab(1));
    click(ispPage()->leftView()->entry(0));
    QApplication::processEvents();
  }
  void crawl(const Visit& visit) {
    SCOPED_TRACE(visit.name);
    const Balances before = balances();
    QWidget* area = visit.open();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(waitFor([&] { return !overlay().loadingShown(); }));
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(pressGrid(visit, area));
    pressEscape();
    switchLanguage();
    leave();
    EXPECT_EQ(balances(), before) << "a press spent";
    if (engineBound()) return;
    ASSERT_TRUE(visit.mayFree) << "the port was freed";
    ASSERT_TRUE(waitFor([&] { return !windowShowsBound(); })) << "the window and the engine disagree";
    ASSERT_NO_FATAL_FAILURE(drawOntoThePort());
  }

  HomeIspProxyView* ispPage() { return dynamic_cast<HomeIspProxyView*>(page().modePanel()); }
  HomeLongProxyView* staticPage() { return dynamic_cast<HomeLongProxyView*>(page().modePanel()); }
  IspApiPage* apiPage() { return dynamic_cast<IspApiPage*>(routes().apiPage()); }
  QWidget* ispEntry(int position) {
    click(ispPage()->leftView()->entry(position));
    QApplication::processEvents();
    return &window();
  }
  HomeRightTodayListView* todayList() {
    ispEntry(1);
    auto* today = dynamic_cast<HomeRightTodayListView*>(ispPage()->panel());
    return today && waitFor([&] { return !home().isTodayListLoading(); }) ? today : nullptr;
  }
  HomeRightFavoriteListView* favourites() {
    ispEntry(2);
    auto* favourites = dynamic_cast<HomeRightFavoriteListView*>(ispPage()->panel());
    return favourites && waitFor([&] { return !home().isFavoriteListLoading(); }) ? favourites : nullptr;
  }
  QWidget* apiTab(int tab, int todayView = 0) {
    home().apiPageIndex.set(tab);
    ispEntry(3);
    if (!apiPage()) return nullptr;
    if (tab == 1) click(todayApiView()->button(todayView));
    QApplication::processEvents();
    return apiPage();
  }
  HomeTodayListApiView* todayApiView() { return dynamic_cast<HomeTodayListApiView*>(apiPage()->body()); }
  QWidget* staticEntry(int position) {
    click(topBar().tab(2));
    click(staticPage()->leftView()->entry(position));
    const bool loaded = waitFor([&] {
      return !home().isStaticUsedListLoading() && !home().isStaticListLoading() && !overlay().loadingShown();
    });
    QApplication::processEvents();
    return loaded ? &window() : nullptr;
  }
  // A dialog shown over the used list.
  QWidget* usedListAlert(const std::function<void()>& show) {
    if (!staticEntry(1)) return nullptr;
    show();
    return shownDialog();
  }
  // A dialog of a used list's row: its icon opens the edit card, its action the renewal (the IP
  // in order) or the change of IP (the offline one).
  QWidget* usedListDialog(int row, bool icon) {
    if (!staticEntry(1)) return nullptr;
    HomeLongRightUsedListView* used = staticPage()->usedListPage();
    if (!used || !waitFor([&] { return home().longProxyViewModel.usedList().size() == 2; })) return nullptr;
    QApplication::processEvents();
    const QRect at = icon ? used->iconRect(row) : used->actionRect(row);
    QTest::mouseClick(used->rows()->viewport(), Qt::LeftButton, {}, at.center());
    return shownDialog();
  }
  QWidget* settingsPane(int index) {
    click(topBar().tab(3));
    home().settingViewModel.settingPageIndex.set(index);
    QApplication::processEvents();
    return &window();
  }
  // The dialog on top, once it is up and loaded.
  QWidget* shownDialog() {
    if (!waitFor([&] { return dialogs().top() != nullptr && !overlay().loadingShown(); })) return nullptr;
    QApplication::processEvents();
    return dialogs().top();
  }
  QWidget* rowMenu(QTableView* rows) {
    if (!rows) return nullptr;
    QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, rows->visualRect(rows->model()->index(0, 1)).center());
    if (!waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); })) return nullptr;
    return RowContextMenu::current();
  }
  static LongChangeIpChoice changeIpChoice() {
    return {"100.64.***.***", "1", "sn-1", sandbox::kChangeOffline, "", "100.64.88.26"};
  }
  QWidget* shownLayer(Observable<bool>& layer) {
    layer.set(true);
    QApplication::processEvents();
    return &window();
  }

  std::vector<Visit> visits();

  TargetServer target_{0};
  int port_ = 0;
  std::size_t switches_ = 0;
};

std::vector<WindowCrawlE2eTest::Visit> WindowCrawlE2eTest::visits() {
  HomePageController& home = this->home();
  return {
      {"isp proxy list", [this] { return ispEntry(0); }},
      {"isp country list", [this, &home] { ispEntry(0); home.showCountrySearchView(); return &window(); }},
      {"isp row menu", [this] { return rowMenu(ispPage()->proxyListPanel()->list()->rows()); }},
      {"fingerprint browser", [this] { click(ispPage()->proxyListPanel()->fingerprintButton()); return shownDialog(); }},
      {"today list", [this] { return todayList() ? &window() : nullptr; }},
      {"today row menu", [this] { auto* today = todayList(); return today ? rowMenu(today->rows()) : nullptr; }},
      {"today batch", [this] {
         auto* today = todayList();
         if (today) click(today->batchButton());
         return today ? &window() : nullptr;
       }},
      {"today delete confirm", [this, &home] {
         if (!todayList()) return static_cast<QWidget*>(nullptr);
         home.showDeleteTodayListAlert("198.51.100.23", {"198.51.100.23"});
         return shownDialog();
       }},
      {"today delete nothing", [this] {
         auto* today = todayList();
         if (!today) return static_cast<QWidget*>(nullptr);
         click(today->batchButton());
         click(today->deleteButton());
         return shownDialog();
       }},
      {"port forward list", [this] {
         auto* today = todayList();
         if (today) click(today->portForwardListButton());
         return today ? &window() : nullptr;
       }, true},
      {"favourites", [this] { return favourites() ? &window() : nullptr; }},
      {"favourite row menu", [this] { auto* list = favourites(); return list ? rowMenu(list->rows()) : nullptr; }},
      {"detection dialog", [this, &home] {
         std::vector<LastIspLineModel> armed;
         armed.emplace_back(std::to_string(port_ + 1), home.lineList().front());
         return home.armDetection(std::move(armed)) ? shownDialog() : nullptr;
       }},
      {"port forward guide", [this, &home] { return shownLayer(home.showPortForwardGuide); }},
      {"test record guide", [this, &home] { return shownLayer(home.showTestRecordGuide); }},
      {"mainland banner", [this, &home] { return shownLayer(home.showMainlandTip); }},
      {"api random proxy", [this] { return apiTab(0); }},
      {"api today list 1", [this] { return apiTab(1, 0); }},
      {"api today list 2", [this] { return apiTab(1, 1); }},
      {"api today list 3", [this] { return apiTab(1, 2); }},
      {"api use now", [this] {
         if (!apiTab(1, 0)) return static_cast<QWidget*>(nullptr);
         click(todayApiView()->linkView()->useNowButton());
         return shownDialog();
       }},
      {"transfer tip", [this, &home] {
         if (!staticEntry(0)) return static_cast<QWidget*>(nullptr);
         home.showTransferGlobalBalanceTipAlert();
         return shownDialog();
       }},
      {"static list", [this] { return staticEntry(0); }},
      {"static row menu", [this] {
         return staticEntry(0) ? rowMenu(staticPage()->proxyListPage()->list()->rows()) : nullptr;
       }},
      {"static details", [this, &home] {
         return staticEntry(0) ? shownLayer(home.longProxyViewModel.isShowStaticDetails) : nullptr;
       }},
      {"static used list", [this] { return staticEntry(1); }},
      {"static edit", [this] { return usedListDialog(0, true); }},
      {"static renew", [this] { return usedListDialog(0, false); }},
      {"static change ip", [this] { return usedListDialog(1, false); }},
      {"static change ip rule", [this] {
         return usedListAlert([this] { alerts().showLongChangeIpPreTipAlert(changeIpChoice()); });
       }},
      {"static change ip confirm", [this] {
         return usedListAlert([this] { alerts().showLongChangeIpTipAlert(changeIpChoice()); });
       }},
      {"static direct connection", [this] {
         return usedListAlert([this] {
           alerts().showUserPassView({"demo-static-seller-1001", "Vq8#rT2!mZ6@pL", "100.64.88.7", "24898", "United States", 2});
         });
       }},
      {"static delete", [this] {
         return usedListAlert([this] { alerts().showDeleteStaticUsedAlert("100.64.88.44", [] {}); });
       }},
      {"settings general", [this] { return settingsPane(0); }},
      {"settings remote browser address", [this] {
         settingsPane(0);
         auto* pane = page().modePanel()->findChild<HomeSettingRightView*>();
         if (!pane) return static_cast<QWidget*>(nullptr);
         pane->adsField()->setFocus();
         pane->adsField()->clear();
         QTest::keyClicks(pane->adsField(), QStringLiteral("http://192.0.2.10:50325"));
         click(pane->adsSave());
         return shownDialog();
       }},
      {"settings detection", [this] { return settingsPane(1); }},
      {"personal centre", [this, &home] { home.showPersonalCenterView(); return &window(); }},
      {"language dialog", [this] { alerts().showLanguageSelectViewAlert(); return shownDialog(); }},
      {"feedback", [this] { alerts().showFeedbackViewAlert(); return shownDialog(); }},
      {"message centre", [this] { alerts().showMessageCenterViewAlert(); return shownDialog(); }},
      {"redeem code", [this] { click(topBar().cdkButton()); return shownDialog(); }},
  };
}

TEST_P(WindowCrawlE2eTest, PressesEverywhereOnEveryScreenLeaveTheWindowRunningAndThePortRelaying) {
  ASSERT_TRUE(exit_);
  ASSERT_NO_FATAL_FAILURE(startWithABoundPort());
  const std::vector<Visit> all = visits();
  const std::size_t first = all.size() * GetParam() / kParts;
  const std::size_t end = all.size() * (GetParam() + 1) / kParts;
  // Screen k is crawled in the k-th language, whichever part crawls it.
  switches_ = first;
  if (first > 0) {
    switches_ -= 1;
    switchLanguage();
  }
  for (std::size_t k = first; k < end; ++k) {
    ASSERT_NO_FATAL_FAILURE(crawl(all[k]));
  }
  EXPECT_TRUE(window().isVisible());
  click(ispPage()->leftView()->entry(1));
  EXPECT_NE(dynamic_cast<HomeRightTodayListView*>(ispPage()->panel()), nullptr) << "the window still answers";
  // A draw through the API after the last screen reaches the window's list a moment later.
  EXPECT_TRUE(waitFor([&] { return windowShowsBound(); }));
  EXPECT_EQ(throughPort(), "hello-e2e");
}

INSTANTIATE_TEST_SUITE_P(Parts, WindowCrawlE2eTest, ::testing::Range(0, kParts));

}  // namespace
}  // namespace app::testing
