// The row menus in the window as the executable runs it, signed in against the sandbox with
// the engine in-process: a right click on a proxy line, the port submenu of 50 ports, the
// menus of the other row kinds, the profile submenu, the help bubble, and their pictures in
// English and Traditional Chinese.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "HostTestSupport.h"
#include "pages/home/view/DirectConnectionGuideView.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/alert/UnFavoriteAlert.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/longProxy/UserPassView.h"

namespace app::testing {
namespace {

// Drives row menus through real mouse and action events and checks their texts, geometry, pictures
// and effects on the home controller. Each test first calls startOnFiftyPorts, which sets
// `begin_`; portText and the port entries looked up afterwards depend on it. Menus are reached
// either by a right click on the line table or by openAt with items made by MenuViewModel, and
// both routes hand back RowContextMenu::current(). Since that is one menu for the whole process, a
// test closes its menu before opening the next. Results arrive through the event loop, so checks
// that depend on them sit behind waitFor.
constexpr int kPorts = 50;

// The parameter is the language stored before the start; expected labels come from tr(), so the
// same assertions hold in each locale.
class RowContextMenuTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Language, sign-in and port range are stored before start(), so the window comes up with them.
  // It returns once lines are loaded and the port list holds all fifty, because tests index into
  // both straight away.
  void startOnFiftyPorts() {
    storeLanguage(GetParam());
    storeSignIn();
    // The engine listens on the whole range: fifty ports nothing else holds.
    begin_ = freeRangeOfFifty();
    // Zero means no free range was found.
    ASSERT_GT(begin_, 0);
    sandbox_.stores_->preferences().setText("BeginPort", std::to_string(begin_));
    // The end port is inclusive: from 23180 the range runs to 23229, which is fifty ports.
    sandbox_.stores_->preferences().setText("EndPort", std::to_string(begin_ + kPorts - 1));
    start();
    ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !home().isLineListLoading(); }));
    ASSERT_TRUE(waitFor([&] { return home().portForwardList().size() == kPorts; }));
    home().showImportantNotice.set(false);
    // One port in use, so both labels show.
    PortBinding used;
    // Index 2 is what the tests later read as portText(2), the one entry expected to show the used
    // label.
    used.type = 1, used.port = home().portForwardList()[2].port, used.bindIP = "203.0.113.9";
    home().portForwards().bind(used);
    QApplication::processEvents();
  }
  // Each test and locale searches from a place of its own, so tests side by side differ.
  static int freeRangeOfFifty() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name carries the parameter's index, so the same test hashes differently per locale.
    // Of the 60 slots, slot 3 starts at 23000 + 3 * 60 = 23180, and the highest, 59, at 26540.
    const auto spread = std::hash<std::string>{}(std::string(info->name()) + info->test_suite_name()) % 60;
    // Steps of 60 leave ten ports between neighbouring ranges. The search only moves upward and
    // ends before a range would reach 32000.
    for (int base = 23000 + static_cast<int>(spread) * (kPorts + 10); base + kPorts < 32000; base += kPorts + 10) {
      bool free = true;
      for (int port = base; port < base + kPorts && free; ++port) free = host::testing::portIsFree(static_cast<quint16>(port));
      // Reserving comes after the probe and can still refuse, in which case the search goes on to
      // the next range.
      if (free && engine::testing::reservePorts(base, kPorts)) return base;
    }
    return 0;
  }
  // Needs the ISP view as the current mode panel.
  HomeListView* list() {
    auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
    return isp->proxyListPanel()->list();
  }
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the table.
  // The wait uses EXPECT because ASSERT cannot be used in a function that returns a value; callers
  // check the pointer for null.
  RowContextMenu* rightClickLine(int row) {
    QTableView* rows = list()->rows();
    const QRect cell = rows->visualRect(rows->model()->index(row, 1));
    QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
    return RowContextMenu::current();
  }
  // Goes through open rather than toggle, so no table row is involved and items of any row kind
  // can be shown over the same page.
  RowContextMenu* openAt(std::vector<MenuItem> items) {
    const QPoint at = window().mapToGlobal(QPoint(420, 220));
    RowContextMenu::open(home(), [this](std::string_view key) { return QString::fromStdString(tr(std::string(key))); },
                         std::move(items), at, &page());
    EXPECT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
    return RowContextMenu::current();
  }
  // The pointer rests on "Forward Port To Proxy" and the port submenu cascades.
  void openPorts(RowContextMenu* menu) {
    ASSERT_TRUE(openSubmenu(menu, menu->itemAction("Forward Port To Proxy"), menu->portMenu()));
  }
  static void scrollToEnd(QScrollArea* area) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
  }
  // Submenus and the help bubble are windows of their own, so a picture of the menu alone would
  // miss them. The menu comes first and the others follow only while visible.
  static std::vector<QWidget*> popups(RowContextMenu* menu) {
    std::vector<QWidget*> shown{menu};
    if (menu->portMenu() && menu->portMenu()->isVisible()) shown.push_back(menu->portMenu());
    if (menu->profileMenu() && menu->profileMenu()->isVisible()) shown.push_back(menu->profileMenu());
    if (menu->guide() && menu->guide()->isVisible()) shown.push_back(menu->guide());
    return shown;
  }
  // Spacers and the direct connection item have no action text and are left out, which is why a
  // static row lists only its port item.
  static QStringList texts(RowContextMenu* menu) {
    QStringList found;
    for (QAction* action : menu->actions()) {
      if (!action->text().isEmpty()) found << action->text();
    }
    return found;
  }
  void closeMenu() {
    if (auto* menu = RowContextMenu::current()) menu->close();
    QApplication::processEvents();
  }
  // The today row carries its IP encrypted, while the favourites in these tests hold theirs in
  // plain text.
  TodayListModel todayRow() {
    TodayListModel row;
    row.ip = CryptoUtils::brindleEncrypto("198.51.100.23");
    row.country = "United Kingdom", row.online = "1";
    return row;
  }
  // Here the IP is plain but account, password and forward address are encrypted; the copy test
  // expects them decrypted.
  UsedListModel usedIp() {
    UsedListModel row;
    row.ip = "192.0.2.44", row.country = "Japan";
    row.account = CryptoUtils::brindleEncrypto("acct-7");
    row.password = CryptoUtils::brindleEncrypto("pass-26");
    row.forward = CryptoUtils::brindleEncrypto("jp.gate.sandbox.test:7001");
    return row;
  }
  // Offsets run from 0 to kPorts - 1.
  std::string portText(int offset) const { return std::to_string(begin_ + offset); }

  int begin_ = 0;
};

TEST_P(RowContextMenuTest, ALinesMenuCascadesIntoEveryPortAndScrollsWithinItsHeight) {
  startOnFiftyPorts();
  RowContextMenu* menu = rightClickLine(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts(menu), (QStringList{QString::fromStdString(tr("Forward Port To Proxy")),
                                      QString::fromStdString(tr("Forward ALL Port"))}));
  // Left of the pointer by 220, 30 below the row's top.
  QTableView* rows = list()->rows();
  // The row position is relative to the viewport, while the menu's position is global, hence the
  // mapping.
  const QPoint rowTop = rows->viewport()->mapToGlobal(QPoint(0, rows->rowViewportPosition(1)));
  EXPECT_EQ(menu->pos().y(), rowTop.y() + TableRowPointer::kMenuBelowRowTop);

  openPorts(menu);
  QScrollArea* ports = menu->portList();
  EXPECT_LE(ports->height(), MenuViewModel::kPortMenuMaxHeight);
  // A maximum above zero means the content is taller than the visible area.
  EXPECT_GT(ports->verticalScrollBar()->maximum(), 0) << "50 entries scroll";
  const std::string free = tr("(free)"), used = tr("(used)");
  ASSERT_NE(menu->portEntry(portText(0)), nullptr);
  EXPECT_EQ(menu->portEntry(portText(0))->text().toStdString(), portText(0) + free);
  EXPECT_EQ(menu->portEntry(portText(2))->text().toStdString(), portText(2) + used);
  // The last entry lies outside the visible part before scrolling, yet must already have its full
  // size.
  EXPECT_EQ(menu->portEntry(portText(kPorts - 1))->size(),
            QSize(MenuViewModel::kPortEntryWidth, MenuViewModel::kPortEntryHeight));
  shot("row-menu-line", popups(menu));
  scrollToEnd(ports);
  shot("row-menu-line-scrolled", popups(menu));

  // A second right click leaves one row menu open.
  QPointer<RowContextMenu> first = menu;
  closeMenu();
  RowContextMenu* second = rightClickLine(3);
  EXPECT_NE(second, nullptr);
  // The closed menu deletes itself, so the QPointer may be null by now; deleted and hidden both
  // count as closed.
  EXPECT_TRUE(!first || !first->isVisible());
  // The same row's right click again closes its menu and opens none.
  QTableView* lines = list()->rows();
  // rightClickLine is not used here because it waits for a visible menu, and this click must leave
  // none.
  QTest::mouseClick(lines->viewport(), Qt::RightButton, {}, lines->visualRect(lines->model()->index(3, 1)).center());
  EXPECT_TRUE(waitFor([] { return RowContextMenu::current() == nullptr; }));
}

TEST_P(RowContextMenuTest, TodayFavouriteAndStaticRowsShowTheirOwnItemsAndPorts) {
  startOnFiftyPorts();
  auto& menus = home().menuViewModel;
  FavoriteListModel online;
  online.ip = "192.0.2.61", online.online = "1";
  FavoriteListModel offline = online;
  // A copy differing only in `online`, so the missing port item can come from nothing else.
  offline.online = "0";
  LineModel staticLine = home().lineList().front();
  struct Case {
    const char* screen;
    std::vector<MenuItem> items;
    QStringList texts;
    bool ports;
  };
  const auto t = [this](const char* key) { return QString::fromStdString(tr(key)); };
  // getItems takes one row kind per call and the other arguments stay empty. `ports` is false for
  // the offline favourite, whose menu has no port submenu to open.
  const Case cases[] = {
      {"row-menu-today", menus.getItems(std::nullopt, std::nullopt, todayRow()),
       {t("Forward Port To Proxy"), t("Add To Favorites List")}, true},
      {"row-menu-favorite", menus.getItems(online, std::nullopt, std::nullopt),
       {t("Forward Port To Proxy"), t("Unfavorite")}, true},
      {"row-menu-favorite-offline", menus.getItems(offline, std::nullopt, std::nullopt), {t("Unfavorite")}, false},
      {"row-menu-static", menus.getStaticItems(2, std::nullopt, usedIp()), {t("Forward Port To Proxy")}, true},
  };
  for (const auto& c : cases) {
    RowContextMenu* menu = openAt(c.items);
    ASSERT_NE(menu, nullptr) << c.screen;
    EXPECT_EQ(texts(menu), c.texts) << c.screen;
    if (c.ports) {
      openPorts(menu);
      scrollToEnd(menu->portList());
    }
    shot(c.screen, popups(menu));
    closeMenu();
  }
}

TEST_P(RowContextMenuTest, UnfavoriteAsksInItsDialogAndDirectConnectionCopiesTheCredentialsAndShowsThem) {
  startOnFiftyPorts();
  FavoriteListModel favourite;
  favourite.ip = "192.0.2.61", favourite.online = "0";
  RowContextMenu* menu = openAt(home().menuViewModel.getItems(favourite, std::nullopt, std::nullopt));
  menu->itemAction("Unfavorite")->trigger();
  ASSERT_TRUE(waitFor([&] { return top<UnFavoriteAlert>() != nullptr; }));
  // The menu has to be gone by the time the dialog is up, not merely hidden behind it.
  EXPECT_EQ(RowContextMenu::current(), nullptr);
  dialogs().close(dialogs().top());

  config().saveStaticDirectConnectionFormat(3);
  // The format is saved through both accessors so they agree; with 3 the copied text reads
  // account:password@host:port.
  appConfig().saveStaticDirectConnectionFormat(3);
  menu = openAt(home().menuViewModel.getStaticItems(2, std::nullopt, usedIp()));
  // This item is a widget inside the menu, so the click goes to its default widget instead of
  // triggering the action.
  auto* direct = qobject_cast<QWidgetAction*>(menu->itemAction("Direct connection"));
  ASSERT_NE(direct, nullptr);
  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  click(qobject_cast<QWidget*>(direct->defaultWidget()));
  ASSERT_TRUE(waitFor([&] { return top<UserPassView>() != nullptr; }));
  EXPECT_TRUE(toastShown("Extract Ip Success"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("acct-7:pass-26@jp.gate.sandbox.test:7001"))
      << "choosing the item copies in the stored format";
  // The clipboard already holds the expected text from choosing the item; without this reset the
  // copy button's check would pass even if the button did nothing.
  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  click(top<UserPassView>()->copyButton());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("acct-7:pass-26@jp.gate.sandbox.test:7001"));
}

TEST_P(RowContextMenuTest, TheHelpIconShowsItsBubbleOverTheMenuAndOpensTheArticle) {
  startOnFiftyPorts();
  RowContextMenu* menu = openAt(home().menuViewModel.getStaticItems(2, std::nullopt, usedIp()));
  QWidget* help = menu->helpIcon();
  ASSERT_NE(help, nullptr);
  QTest::mouseMove(help, help->rect().center());
  ASSERT_TRUE(waitFor([&] { return menu->guide() && menu->guide()->isVisible(); }));
  EXPECT_TRUE(home().isDirectConnectionGuideShown());
  // A tool tip window does not take over as the active popup, so the menu beneath stays open.
  EXPECT_TRUE(menu->guide()->windowFlags().testFlag(Qt::ToolTip));
  shot("row-menu-static-help", popups(menu));
  // A point in the menu's top left corner, off the icon, so the pointer leaves the icon but not
  // the menu.
  QTest::mouseMove(menu, menu->rect().topLeft() + QPoint(4, 2));
  ASSERT_TRUE(waitFor([&] { return !menu->guide()->isVisible(); }));
  EXPECT_FALSE(home().isDirectConnectionGuideShown());

  QTest::mouseClick(help, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !opened_.empty(); }));
  // Only the end of the address is compared, leaving the part before it free to vary.
  EXPECT_TRUE(opened_.back().endsWith(QStringLiteral("/help/user_guide/107.html"))) << opened_.back().toStdString();
}

TEST_P(RowContextMenuTest, WithTheFingerprintMenuOnEachPortOpensTheProfilesAndRecordsTheRow) {
  startOnFiftyPorts();
  RowContextMenu* menu = rightClickLine(0);
  // The alive checks of the menu's opening find no browser; then the browsers "answer".
  waitFor([] { return false; }, 1800);
  auto& menus = home().menuViewModel;
  FingerprintBrowserModel bit, ads;
  bit.type = 1, bit.id = "bit-1", bit.seq = 12, bit.remark = "Shop EU";
  ads.type = 2, ads.user_id = "ads-7", ads.serial_number = "307", ads.remark = "Ads account";
  // The profiles are in place before the flag goes on, so a port opened from then on has rows to
  // show. Both are set while the menu is already open, so its entries must follow the change.
  menus.fingerprintMenuItems.set(menus.getFingerprintBrowserWidgets({bit, ads}));
  menus.showFingerprintMenu.set(true);
  openPorts(menu);
  QPushButton* entry = menu->portEntry(portText(4));
  ASSERT_NE(entry, nullptr);
  // The trailing › marks an entry that opens a submenu.
  EXPECT_TRUE(entry->text().endsWith(QChar(0x203A)));
  click(entry);
  ASSERT_TRUE(waitFor([&] { return menu->profileMenu() && menu->profileMenu()->isVisible(); }));
  // Opening the profiles already records the port and the clicked row, before any profile is
  // chosen.
  EXPECT_EQ(menus.recordedPort(), portText(4));
  EXPECT_EQ(menus.menuLine->sn, home().lineList().front().sn);
  EXPECT_LE(menu->profileMenu()->height(), MenuViewModel::kProfileMenuMaxHeight + 2);
  shot("row-menu-profiles", popups(menu));
  closeMenu();
}

// Five tests in three locales give fifteen runs, each starting its own window on its own search
// position.
INSTANTIATE_TEST_SUITE_P(Locales, RowContextMenuTest, ::testing::Values("en", "zh-tw", "th"));

}  // namespace
}  // namespace app::testing
