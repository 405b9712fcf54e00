// Every screen and dialog of the window in each of the eight languages, with the longest
// realistic data of the stand-in (long city, ISP and remark texts, offline and expired rows,
// bound ports, a browser's profiles, the longest place names chosen in the filters), the
// drop-down lists of the screens with rows open, and the row menus with their port and
// profile submenus: each is photographed and its texts checked as a customer reads them,
// whole, not overlapped and in the chosen language. One start-up per language walks them all,
// which keeps the eight languages cheap; what each screen does is the subject of its own tests.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "BrowserStandIn.h"
#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "StaticStock.h"
#include "TranslationMgr.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeFeedbackView.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeMessageCenterView.h"
#include "pages/home/view/HomeSetFingerprintBrowserAlert.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/api/HomeApiSearchView.h"
#include "pages/home/view/api/HomeTodayListApiLinkView.h"
#include "pages/home/view/api/HomeTodayListApiView.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/ListSearchBar.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/TodayListTableModel.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/home/view/longProxy/LongChangeIpChoice.h"
#include "pages/home/view/longProxy/LongUsedListTableModel.h"
#include "pages/home/view/settings/HomeDetectionSettingRightView.h"
#include "pages/home/view/settings/HomeSettingRightView.h"

namespace app::testing {
namespace {

// Whole seconds since the Unix epoch. The today rows, the expiry of a static IP and the bind time
// of a port are all reckoned from it, so the data looks fresh whenever the test runs.
std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The longest places of the kind the service hands out, one today-list row each.
struct Place {
  const char* country;
  const char* state;
  const char* city;
  const char* isp;
  bool online;
};
// The order counts: the row at index 1 is stored as an "api" row by putToday, the one at index 2
// is offline, and the city at index 0 labels the bound port. The waits for the today list and the
// favorites compare with std::size of this table, so a new row needs no change there.
constexpr Place kPlaces[] = {
    {"US", "California", "Rancho Santa Margarita & Dove Canyon", "Charter Communications Inc", true},
    {"DE", "Nordrhein-Westfalen", "Mönchengladbach", "Deutsche Telekom AG", true},
    {"BR", "Rio Grande do Sul", "Santa Cruz do Sul", "Claro S.A.", false},
    {"JP", "Osaka", "Higashiosaka", "NTT Communications Corporation", true},
};

// One fixture per language. The screen methods share a single signed-in window and lean on what
// earlier ones left behind: ispScreens switches on the profiles that staticScreens opens in its
// row menu, and ends on the line list that ispFilterScreens starts from. Move or drop one only
// after checking what the later ones take from it.
class ScreensInEveryLanguage : public HomeWindowFixture, public ::testing::WithParamInterface<std::string_view> {
 protected:
  sandbox::StaticStock& stock() { return sandbox_.api().data().staticStock(); }

  void putToday() {
    const auto& lines = sandbox_.api().data().catalog().lines();
    for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
      // A copy, so the catalogue itself keeps its own places. The stride of 97 spreads the picks
      // (indexes 0, 97, 194 and 291 in a catalogue of at least 292 lines) and the modulo keeps
      // them in range in a smaller one.
      sandbox::SandboxLine line = lines[i * 97 % lines.size()];
      const Place& place = kPlaces[i];
      line.country = place.country, line.state = place.state, line.city = place.city, line.isp = place.isp;
      line.online = place.online;
      // Each row is a minute older than the one before it: now, then 60, 120 and 180 seconds ago.
      // The cast to int keeps the subtraction signed.
      sandbox_.api().data().putToday(kDemoUser, {line, std::to_string(nowSeconds() - 60 * static_cast<int>(i)), "", i == 1 ? "api" : "isp"});
    }
  }
  // Static IPs of each state, with the longest credentials and remark a customer sets.
  void takeStaticIps() {
    // Balances go in ahead of the takes below, each of which is asserted to succeed.
    for (std::int64_t package : {101, 102, 201, 203, 204}) stock().setPackageBalance(kDemoUser, package, 20);
    // One IP per state: a usable one, an offline one and one that ran out an hour ago (now minus
    // 3600 seconds). staticScreens waits for exactly three used rows, so a state added here
    // changes that number too.
    const struct {
      int type;
      const char* country;
      sandbox::TakeCondition condition;
    } takes[] = {{2, "United States", {}},
                 {2, "United Kingdom", {.offline = true}},
                 {2, "Germany", {.expiresAt = nowSeconds() - 3600}}};
    int n = 0;
    for (const auto& take : takes) {
      // Asked again on each pass, so the list reflects the takes already made. An empty one stops
      // the helper with the country's name before front() is reached.
      const auto free = stock().freeLines(take.type, take.country);
      ASSERT_FALSE(free.empty()) << take.country;
      auto taken = stock().take(kDemoUser, free.front().ip, sandbox::kTakeFromList, nowSeconds());
      // take() answers with a variant. get_if gives null when it holds something other than a
      // StaticTake, and the assertion then names the country that failed.
      const auto* record = std::get_if<sandbox::StaticTake>(&taken);
      ASSERT_NE(record, nullptr) << take.country;
      stock().setCondition(kDemoUser, record->id, take.condition);
      // The counter makes the account names differ: the three IPs end in 1001, 1002 and 1003.
      stock().setAccount(kDemoUser, record->id, "demo-static-seller-" + std::to_string(1001 + n++),
                         "Vq8#rT2!mZ6@pL", "Seller account, US West — daily login");
    }
  }

  // A BitBrowser of the customer's, whose profiles the port menus offer once switched on.
  void startBrowser() {
    auto started = sandbox::BrowserStandIn::start({});
    ASSERT_TRUE(started.standIn) << started.error;
    browser_ = std::move(started.standIn);
    config().saveBitApiDomain(browser_->baseUrl());
  }

  // Language, sign-in, browser address and stock are all in place before start(), so the window
  // comes up with them instead of having to be refreshed. The notice is photographed first and
  // then put away, since it would otherwise lie over the screens that follow.
  void startSignedIn() {
    storeLanguage(std::string(GetParam()));
    storeSignIn();
    startBrowser();
    putToday();
    takeStaticIps();
    start();
    ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
    shot("important-notice");
    home().showImportantNotice.set(false);
    // Qt gives keyboard focus only inside the active window, and the filter fields and the typed
    // input later on depend on focus.
    QApplication::setActiveWindow(&window());
    // The start-up is over when lines are there and the loading overlay has gone. It gets 30
    // seconds because everything after this reads the loaded list.
    ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !overlay().loadingShown(); }, 30000));
  }
  // Each open drop-down list scrolled to its widest row, as a customer who looks for it reads it.
  void showWidestRows() {
    for (QListView* list : window().findChildren<QListView*>()) {
      // The delegate tells the drop-down lists of the filters from other list views in the window.
      // Hidden ones are passed over, so only the list now open is scrolled.
      if (!list->isVisible() || !dynamic_cast<HomeSearchCell*>(list->itemDelegate())) continue;
      const QFontMetrics metrics(list->font());
      QModelIndex widest;
      for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        // Compared by drawn width in the list's own font, not by number of characters: a short
        // text of wide letters can need more room than a longer one of narrow letters. On a tie
        // the first row stays.
        if (!widest.isValid() || metrics.horizontalAdvance(index.data().toString()) >
                                     metrics.horizontalAdvance(widest.data().toString())) {
          widest = index;
        }
      }
      // With no rows the index stays invalid and the list is left where it is.
      if (widest.isValid()) list->scrollTo(widest, QAbstractItemView::PositionAtCenter);
    }
  }
  // A tap into the field, then on the row of its list that shows the widest text, as a
  // customer who picks the longest place or type does: the focus stays in the field.
  void pickWidest(SearchDropDownField* field, HomeSearchView* dropDown) {
    // The tap itself opens the list, so the list must be closed when this is called. Callers that
    // photographed it open close it first.
    click(field->edit());
    ASSERT_TRUE(waitFor([&] { return dropDown->isVisible(); }));
    QListView* list = dropDown->listView();
    const QFontMetrics metrics(list->font());
    QModelIndex widest;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QModelIndex index = list->model()->index(row, 0);
      if (!widest.isValid() ||
          metrics.horizontalAdvance(index.data().toString()) > metrics.horizontalAdvance(widest.data().toString())) {
        widest = index;
      }
    }
    ASSERT_TRUE(widest.isValid());
    // visualRect answers in viewport coordinates for the present scroll position. Without this
    // step a row further down would lie outside the viewport and the click would miss it.
    list->scrollTo(widest);
    // Item views take their mouse events on the viewport, not on the view widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(widest).center());
    ASSERT_TRUE(waitFor([&] { return !dropDown->isVisible(); }));
  }
  // The picture once the toasts have gone.
  void still(const std::string& screen, const std::vector<QWidget*>& popups = {}) {
    // A toast lies over part of the window and would be photographed with it, so the picture waits
    // up to five seconds for it to go.
    ASSERT_TRUE(waitFor([&] { return !overlay().toastShown().has_value(); }, 5000));
    shot(screen, popups);
    expectItsOwnLanguage(screen, popups);
  }
  // No text of the window is the English one of a text that the language words otherwise (a
  // text shown without its lookup), nor Chinese outside Chinese (a Chinese key shown raw).
  void expectItsOwnLanguage(const std::string& screen, const std::vector<QWidget*>& popups) {
    // Built on the first picture and then reused, since it walks the whole translation table. In
    // English the set stays empty, and building it again returns at once.
    if (englishOnly_.empty()) englishOnly_ = englishOnlyTexts();
    // The popups are passed in by the caller and searched beside the window, since menus and combo
    // box lists open as windows of their own.
    std::vector<QWidget*> tops{&window()};
    tops.insert(tops.end(), popups.begin(), popups.end());
    for (QWidget* top : tops) {
      for (QWidget* widget : top->findChildren<QWidget*>()) {
        // visibleRegion is empty for a widget that is covered or scrolled out of view, so a text
        // the customer cannot see at this moment is not judged. Screens with more below the fold
        // are therefore scrolled and pictured again, as the settings are.
        if (!widget->isVisible() || widget->visibleRegion().isEmpty()) continue;
        const QString text = shownText(widget);
        if (text.isEmpty()) continue;
        // The whole trimmed text has to match, so an English word within a longer text, such as a
        // place or ISP name, does not fail the check.
        EXPECT_FALSE(englishOnly_.contains(text.trimmed())) << screen << ": \"" << text.toStdString() << "\" is English";
        // Unlike the comparison above, one Han character anywhere in the text is enough here. Test
        // data shown in labels therefore must not contain any, which is why switchProfilesOn
        // leaves out Chinese remarks.
        if (GetParam() != "zh-tw") {
          EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
              << screen << ": \"" << text.toStdString() << "\" is Chinese";
        }
      }
    }
  }
  // A line edit gives its placeholder, not its content: the placeholder is the application's
  // wording, while the content is data or typed input. Other widgets give an empty text and are
  // skipped. List rows painted by a delegate are no widgets and do not come through here.
  static QString shownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->placeholderText();
    return {};
  }
  // The English texts whose text in the language shown differs.
  QSet<QString> englishOnlyTexts() {
    QSet<QString> texts;
    if (GetParam() == "en") return texts;
    const auto tables = shell_.registry().find<TranslationMgr>()->keys();
    // at() throws for a language without a table, which fails the test instead of letting every
    // text pass unchecked.
    const TranslationTable& own = *tables.at(std::string(GetParam()));
    for (const auto& [key, english] : tables.at("en")->entries()) {
      const std::string* translated = own.find(key);
      // A text goes in only when the language has its own, different wording. A key with no
      // translation, or one worded alike in both languages, stays out, because seeing the English
      // text is then no sign of a skipped lookup. Trimmed here as the shown text is trimmed in the
      // check.
      if (!english.empty() && translated && *translated != english) texts.insert(QString::fromStdString(english).trimmed());
    }
    return texts;
  }
  // Pops until none is left, so dialogs stacked on one another go too, then lets the window handle
  // the pending events before the next step looks at it.
  void closeDialogs() {
    while (dialogs().count() > 0) dialogs().pop();
    QApplication::processEvents();
  }
  // Waits for the dialog, takes the picture and closes every dialog, so the next call starts from
  // a bare window. QWidget as the argument asks for no particular dialog class; a class name also
  // checks which one came up.
  template <class Dialog>
  void dialogShot(const std::string& screen) {
    ASSERT_TRUE(waitFor([&] { return top<Dialog>() != nullptr && !overlay().loadingShown(); }))
        << screen << " dialogs " << dialogs().count() << " loading " << overlay().loadingShown();
    still(screen);
    closeDialogs();
  }

  // Null while another mode is shown, as the cast then fails. ispPanel uses the result without a
  // check, so it may only be called in the ISP mode.
  HomeIspProxyView* ispPage() { return dynamic_cast<HomeIspProxyView*>(page().modePanel()); }
  template <class Panel>
  Panel* ispPanel() {
    return dynamic_cast<Panel*>(ispPage()->panel());
  }
  // Null until the static mode has been entered; staticScreens asserts it once after the change of
  // tab and then relies on it.
  HomeLongProxyView* staticPage() { return dynamic_cast<HomeLongProxyView*>(page().modePanel()); }

  // A right click on a row, and the port submenu of its menu.
  std::vector<QWidget*> rowMenu(QTableView* rows, int row) {
    // Column 1 gives a cell to aim at. The row has to be scrolled into view already, since the
    // click goes to its place in the viewport.
    const QRect cell = rows->visualRect(rows->model()->index(row, 1));
    QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, cell.center());
    RowContextMenu* menu = RowContextMenu::current();
    // EXPECT and an early return, because ASSERT can only be used in a function returning void. An
    // empty list makes the caller picture the window alone.
    EXPECT_NE(menu, nullptr);
    if (!menu) return {};
    // The entry is looked up by its translation key, which stays the same in all languages, and
    // not by the text it shows.
    EXPECT_TRUE(openSubmenu(menu, menu->itemAction("Forward Port To Proxy"), menu->portMenu()));
    return {menu, menu->portMenu()};
  }
  // The same with the profiles of the row's first port open beside its submenu.
  std::vector<QWidget*> rowMenuWithProfiles(QTableView* rows, int row) {
    std::vector<QWidget*> menus = rowMenu(rows, row);
    RowContextMenu* menu = RowContextMenu::current();
    if (!menu) return menus;
    const MenuViewModel& items = home().menuViewModel;
    // The profiles reach the menu only after the browser has answered, so the port entry is
    // clicked once they are there. With detection off or no profile switched on this wait runs
    // out: switchProfilesOn has to come first.
    EXPECT_TRUE(waitFor([&] { return items.showFingerprintMenu() && !items.fingerprintMenuItems().empty(); }));
    click(menu->portEntry(home().portForwardList().front().port));
    EXPECT_TRUE(waitFor([&] { return menu->profileMenu() && menu->profileMenu()->isVisible(); }));
    // Added only when it exists, so that the picture never receives a null popup.
    if (menu->profileMenu()) menus.push_back(menu->profileMenu());
    return menus;
  }
  void closeMenus() {
    // The check lets this be called even when the menu failed to open.
    if (RowContextMenu* menu = RowContextMenu::current()) menu->close();
    QApplication::processEvents();
  }
  // The profiles with a remark other than a Chinese one go on for the port menus: in another
  // language that remark would read as a text shown without its translation.
  void switchProfilesOn() {
    FingerprintBrowserViewModel& browsers = home().fingerprintBrowserViewModel;
    // Called only while detection is off, since the call switches over and would otherwise turn it
    // off again.
    if (!browsers.isOpenDetection()) browsers.switchDetection();
    for (std::size_t i = 0; i < browsers.browserList().size(); ++i) {
      const QString remark = QString::fromStdString(browsers.browserList()[i].remark.value_or(""));
      const bool chinese = remark.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
      // Profiles without a remark are left off as well, so each profile switched on brings a text
      // of its own into the menu.
      if (!remark.isEmpty() && !chinese) browsers.switchProfile(i);
    }
  }
  // Each list of the today-list filter panel open in turn, its longest option then tapped.
  void apiDropDownScreens(HomeApiSearchView* panel);
  void chooseLongest(ApiDropDownList* list);

  QSet<QString> englishOnly_;
  std::unique_ptr<sandbox::BrowserStandIn> browser_;

  void ispScreens();
  void ispFilterScreens();
  void apiScreens();
  void staticScreens();
  void settingsScreens();
  void accountDialogs();
  void alertDialogs();
  void signInDialogs();
};

void ScreensInEveryLanguage::ispScreens() {
  still("isp-page");
  home().showStateSearchView();
  still("isp-state-dropdown");
  home().searchViewModel.showStateSearch.set(false);

  home().clickLeftButton(2);
  // Both conditions are needed: the rows must have arrived and the loading must have ended before
  // the rows are used.
  ASSERT_TRUE(waitFor([&] { return home().todayList().size() == std::size(kPlaces) && !home().isTodayListLoading(); }));
  // Collects every today row, one finished request at a time. The favorite list further down
  // expects exactly these rows.
  for (const auto& row : home().todayList()) {
    std::optional<bool> done;
    home().collectRequest(1, row.ip, [&](const auto&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done.has_value() && !overlay().loadingShown(); }));
  }
  // A bound port, as the lists and the port-forward list show it.
  const auto ports = home().portForwardList();
  ASSERT_FALSE(ports.empty());
  const std::string port = ports.front().port;
  // The row holds its address encoded, while the engine session and the bound port below need it
  // in plain form.
  const std::string ip = CryptoUtils::brindleDecrypto(home().todayList().front().ip);
  const ::engine::Session session{"sn-" + port, "s1", "US", "Austin", "session", "21600", "127.0.0.1", 1080, "1", ip};
  ASSERT_EQ(::engine::processEngine().setPortSession(std::stoi(port), session), "");
  // The engine and the application each keep their own record of a bound port. Both are filled by
  // hand with the same port and address, so the lists show a binding without a real connection
  // being made.
  home().portForwards().bind({2, port, ip, std::to_string(nowSeconds()), kPlaces[0].city, {}, {}, {}, {}});
  auto* today = ispPanel<HomeRightTodayListView>();
  ASSERT_NE(today, nullptr);
  still("today-list");
  still("today-row-menu", rowMenu(today->rows(), 1));
  closeMenus();
  home().showTodayTypeSearchView();
  still("today-type-dropdown");
  // Closed again because pickWidest opens the list with its own tap on the field.
  home().searchViewModel.showTodayTypeSearch.set(false);
  pickWidest(today->searchBar()->typeField(), today->typeDropDown());
  still("today-type-chosen");
  click(today->batchButton());
  still("today-batch");
  // No row has been ticked in the batch mode yet, so this pictures the dialog for an empty choice.
  click(today->deleteButton());
  dialogShot<QWidget>("today-delete-nothing");
  click(today->returnButton());

  click(today->portForwardListButton());
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::portForwardList) != nullptr; }));
  still("port-forward-list");
  home().showPortForwardList.set(false);

  home().clickLeftButton(4);
  auto* favorites = ispPanel<HomeRightFavoriteListView>();
  ASSERT_NE(favorites, nullptr);
  // The rows were collected after the start-up, so the list is loaded afresh before its size is
  // compared.
  click(favorites->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == std::size(kPlaces) && !home().isFavoriteListLoading(); }))
      << home().favoriteList().size();
  still("favorite-list");
  still("favorite-row-menu", rowMenu(favorites->rows(), 0));
  closeMenus();
  home().showFavoriteTypeSearchView();
  still("favorite-type-dropdown");
  home().closeAllPopupView();
  pickWidest(favorites->searchBar()->typeField(), favorites->typeDropDown());
  still("favorite-type-chosen");

  home().clickLeftButton(1);
  auto* lines = ispPage()->proxyListPanel();
  ASSERT_NE(lines, nullptr);
  still("row-menu-line", rowMenu(lines->list()->rows(), 0));
  closeMenus();
  click(lines->fingerprintButton());
  const auto& profiles = home().fingerprintBrowserViewModel.browserList;
  ASSERT_TRUE(waitFor([&] { return profiles().size() == browser_->profiles().size(); }));
  switchProfilesOn();
  dialogShot<HomeSetFingerprintBrowserAlert>("fingerprint-browser");
  home().showCountrySearchView();
  still("isp-country-dropdown");
  home().searchViewModel.showCountrySearch.set(false);

  // The detection dialog armed with lines on the first ports, its first-use guide over it.
  std::vector<LastIspLineModel> armed;
  // Three lines at most, and fewer when there are fewer lines or ports, so neither index runs past
  // its end.
  for (std::size_t i = 0; i < 3 && i < home().lineList().size() && i < ports.size(); ++i) {
    armed.emplace_back(ports[i].port, home().lineList()[i]);
  }
  ASSERT_TRUE(home().armDetection(std::move(armed)));
  ASSERT_TRUE(waitFor([&] { return top<QWidget>() != nullptr && !overlay().loadingShown(); }));
  still("detection-armed");
  // The same dialog is pictured twice, under its guide and without it. dialogShot then closes it.
  home().showTestStartGuide.set(false);
  dialogShot<QWidget>("detection-armed-guide-closed");

  // One guide at a time: each is hidden before the next is shown, so they never cover each other
  // in a picture.
  for (auto* guide : {&home().showPortForwardGuide, &home().showTestRecordGuide}) {
    guide->set(true);
    QApplication::processEvents();
    still(guide == &home().showPortForwardGuide ? "guide-port-forward" : "guide-test-record");
    guide->set(false);
  }
  home().showMainlandTip.set(true);
  still("mainland-banner");
  home().showMainlandTip.set(false);
}

// A country the service sells in, typed and entered, and the longest place names of it
// picked level by level, each box photographed right after its pick; then each level's list
// open over them.
void ScreensInEveryLanguage::ispFilterScreens() {
  HomeListView* list = ispPage()->proxyListPanel()->list();
  HomeRightSearchView* bar = list->searchBar();
  QLineEdit* country = bar->field(HomeRightSearchView::country)->edit();
  click(country);
  // Selects what the field already holds, so the typed letters replace it instead of being added
  // to it.
  country->selectAll();
  QTest::keyClicks(country, QStringLiteral("de"));
  QTest::keyClick(country, Qt::Key_Return);
  // The letters are typed in lower case and the chosen code is expected in capitals: "de" becomes
  // "DE".
  EXPECT_EQ(home().searchViewModel.countryController(), "DE") << "Enter chooses the country typed";
  still("isp-filters-country-entered");
  // From the wide level to the narrow one, since the places offered belong to the choice made
  // above them. The zip follows after the loop, and its picture shows all the boxes filled.
  for (const auto& [level, name] : {std::pair{HomeRightSearchView::state, "state"}, std::pair{HomeRightSearchView::city, "city"},
                                    std::pair{HomeRightSearchView::isp, "isp"}}) {
    pickWidest(bar->field(level), list->dropDown(level));
    still("isp-filters-" + std::string(name) + "-chosen");
  }
  pickWidest(bar->field(HomeRightSearchView::zip), list->dropDown(HomeRightSearchView::zip));
  still("isp-filters-longest");
  const std::pair<void (HomePageController::*)(), const char*> lists[] = {
      {&HomePageController::showCountrySearchView, "country"}, {&HomePageController::showStateSearchView, "state"},
      {&HomePageController::showCitySearchView, "city"},       {&HomePageController::showIspSearchView, "isp"},
      {&HomePageController::showPostalSearchView, "zip"}};
  // Each list is opened through its controller method, so the texts chosen in the boxes stay as
  // they are. The lists are not closed in between; the call after the loop closes the last one.
  for (const auto& [show, level] : lists) {
    (home().*show)();
    showWidestRows();
    still("isp-filters-longest-" + std::string(level) + "-list");
  }
  home().closeAllPopupView();
}

void ScreensInEveryLanguage::apiScreens() {
  // Set before the page opens, so that it starts on its first tab whatever was shown before.
  home().apiPageIndex.set(0);
  home().clickLeftButton(5);
  auto* api = dynamic_cast<IspApiPage*>(routes().apiPage());
  ASSERT_NE(api, nullptr);
  // Photographed once it has faded in, as the customer reads it.
  ASSERT_TRUE(waitFor([&] { return api->graphicsEffect() == nullptr; }));
  still("api-random");
  click(api->tab(1));
  QApplication::processEvents();
  // The body belongs to the chosen tab, so it is fetched only after the click has been handled.
  auto* chooser = dynamic_cast<HomeTodayListApiView*>(api->body());
  ASSERT_NE(chooser, nullptr);
  for (int view = 0; view < 3; ++view) {
    click(chooser->button(view));
    QApplication::processEvents();
    still("api-today-" + std::to_string(view + 1));
  }
  // Back to the first view, whose filter panel and sample selector the following steps use.
  click(chooser->button(0));
  QApplication::processEvents();
  apiDropDownScreens(chooser->linkView()->searchView());
  QComboBox* samples = chooser->linkView()->selector();
  samples->showPopup();
  ASSERT_TRUE(waitFor([&] { return samples->view()->isVisible(); }));
  // The list of a combo box sits in a popup window of its own, so that window is handed over to be
  // pictured and searched too.
  still("api-today-sample-list", {samples->view()->window()});
  samples->hidePopup();
  click(chooser->linkView()->useNowButton());
  dialogShot<QWidget>("api-use-now");
  click(api->tab(0));
  QApplication::processEvents();
  still("api-random-again");
  click(api->returnButton());
  QApplication::processEvents();
}

void ScreensInEveryLanguage::apiDropDownScreens(HomeApiSearchView* panel) {
  const std::pair<HomeApiSearchView::DropDown, const char*> dropDowns[] = {
      {HomeApiSearchView::country, "country"}, {HomeApiSearchView::state, "state"},
      {HomeApiSearchView::city, "city"},       {HomeApiSearchView::isp, "isp"},
      {HomeApiSearchView::format, "format"},   {HomeApiSearchView::startPort, "start-port"}};
  for (const auto& [which, name] : dropDowns) {
    // A panel may lack one of these fields; that list is then skipped.
    if (!panel->field(which)) continue;
    click(panel->field(which));
    ASSERT_TRUE(waitFor([&] { return panel->list(which)->isVisible(); })) << name;
    still("api-today-" + std::string(name) + "-list");
    // The tap also closes the list, which leaves the next field free to be clicked and fills this
    // one for the last picture.
    chooseLongest(panel->list(which));
  }
  still("api-today-longest");
}

void ScreensInEveryLanguage::chooseLongest(ApiDropDownList* list) {
  QListWidget* rows = list->list();
  QListWidgetItem* longest = nullptr;
  for (int i = 0; i < rows->count(); ++i) {
    // Measured in characters, unlike pickWidest, which measures drawn width. The first of equally
    // long texts stays.
    if (!longest || rows->item(i)->text().size() > longest->text().size()) longest = rows->item(i);
  }
  ASSERT_NE(longest, nullptr);
  rows->scrollToItem(longest);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(longest).center());
  ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
}

void ScreensInEveryLanguage::staticScreens() {
  // An account with a global balance is told about its transfer on entering the mode.
  click(topBar().tab(2));
  // Exactly one dialog: it has to be up before the click outside, which would otherwise land on
  // the page.
  ASSERT_TRUE(waitFor([&] { return dialogs().count() == 1; }));
  still("transfer-tip");
  clickOutside();
  ASSERT_NE(staticPage(), nullptr);
  ASSERT_TRUE(waitFor([&] { return !home().longProxyViewModel.staticList().empty() && !overlay().loadingShown(); }, 30000));
  still("long-proxy-list");
  HomeLongListView* list = staticPage()->proxyListPage()->list();
  still("long-row-menu", rowMenu(list->rows(), 0));
  closeMenus();
  // Opened through its property; the layer is then waited for, along with the end of its loading.
  home().longProxyViewModel.isShowStaticDetails.set(true);
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::staticDetails) != nullptr && !overlay().loadingShown(); }));
  still("long-static-details");
  home().longProxyViewModel.isShowStaticDetails.set(false);
  home().showLongIspTypeSearchView();
  still("long-ip-type-dropdown");
  home().showLongCountrySearchView();
  still("long-country-dropdown");
  home().showLongValiditySearchView();
  still("long-validity-dropdown");
  home().closeAllPopupView();

  click(staticPage()->leftView()->entry(1));
  HomeLongRightUsedListView* used = staticPage()->usedListPage();
  ASSERT_NE(used, nullptr);
  // Three rows, one for each IP taken in takeStaticIps. The count is printed if the wait runs out.
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && home().longProxyViewModel.usedList().size() == 3; }))
      << home().longProxyViewModel.usedList().size();
  QApplication::processEvents();
  still("long-used-list");
  still("long-used-row-menu-profiles", rowMenuWithProfiles(used->rows(), 0));
  closeMenus();
  // The icons and actions of a row are painted, not widgets, so the click goes to their rectangle
  // on the viewport.
  QTest::mouseClick(used->rows()->viewport(), Qt::LeftButton, {}, used->iconRect(0).center());
  dialogShot<QWidget>("long-proxy-edit");
  QTest::mouseClick(used->rows()->viewport(), Qt::LeftButton, {}, used->actionRect(0).center());
  dialogShot<QWidget>("long-renew-dialog");
  QTest::mouseClick(used->rows()->viewport(), Qt::LeftButton, {}, used->actionRect(1).center());
  dialogShot<QWidget>("long-change-ip-list");
  home().showLongUsedIspTypeSearchView();
  still("long-used-list-type-dropdown");
  home().searchViewModel.showLongUsedIspTypeSearch.set(false);
  // A choice made by hand lets both dialogs be shown directly, without going through the change of
  // an IP first.
  const LongChangeIpChoice choice{"100.64.***.***", "1", "sn-1", sandbox::kChangeOffline, "", "100.64.88.26"};
  alerts().showLongChangeIpPreTipAlert(choice);
  dialogShot<QWidget>("long-change-ip-rule");
  alerts().showLongChangeIpTipAlert(choice);
  dialogShot<QWidget>("long-change-ip-confirm");
  alerts().showUserPassView({"demo-static-seller-1001", "Vq8#rT2!mZ6@pL", "100.64.88.7", "24898", "United States", 2});
  dialogShot<QWidget>("long-user-pass");
  alerts().showDeleteStaticUsedAlert("100.64.88.44", [] {});
  dialogShot<QWidget>("long-used-list-delete");
  // The longest type in both type fields, once chosen.
  const std::string& longestType = HomeSearchViewModel::staticIpTypes().back();
  // The index is that of the last entry, the same one back() returns: with five types it would be
  // 4. The type counts as longest by its place at the end, not by measuring, so the order of
  // staticIpTypes matters here.
  home().searchViewModel.selectLongUsedIspType(static_cast<int>(HomeSearchViewModel::staticIpTypes().size()) - 1,
                                               tr(longestType));
  // Used for both lists, as the type chosen in the used list is also shown in the proxy list
  // pictured after it.
  const auto loaded = [&] {
    return !home().isStaticUsedListLoading() && !home().isStaticListLoading() && !overlay().loadingShown();
  };
  ASSERT_TRUE(waitFor(loaded));
  still("long-used-list-longest-type");
  click(staticPage()->leftView()->entry(0));
  ASSERT_TRUE(waitFor(loaded));
  still("long-proxy-list-longest-type");
}

void ScreensInEveryLanguage::settingsScreens() {
  click(topBar().tab(3));
  QApplication::processEvents();
  auto* pane = page().modePanel()->findChild<HomeSettingRightView*>();
  ASSERT_NE(pane, nullptr);
  still("settings-general");
  // The pane is taller than its view, so a second picture from the bottom covers the settings
  // below the first.
  pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
  still("settings-general-end");
  home().showStaticDirectConnectionFormatView();
  still("settings-format-list");
  home().closeAllPopupView();
  pane->adsField()->setFocus();
  pane->adsField()->clear();
  // The address comes from a range reserved for documentation, so it belongs to no real host, and
  // it does not point to this machine.
  QTest::keyClicks(pane->adsField(), QStringLiteral("http://192.0.2.10:50325"));
  click(pane->adsSave());
  dialogShot<QWidget>("settings-remote-browser-address");
  home().settingViewModel.settingPageIndex.set(1);
  QApplication::processEvents();
  ASSERT_NE(page().modePanel()->findChild<HomeDetectionSettingRightView*>(), nullptr);
  still("settings-detection");
  home().showDetectUrlSearchView();
  still("settings-detection-hostlist");
  home().closeAllPopupView();
  // Page and tab go back to where they were, so the account dialogs open over the ISP mode.
  home().settingViewModel.settingPageIndex.set(0);
  click(topBar().tab(1));
}

void ScreensInEveryLanguage::accountDialogs() {
  home().showPersonalCenterView();
  ASSERT_TRUE(waitFor([&] { return page().layer(HomePage::Layer::personalCenter) != nullptr; }));
  still("personal-centre");
  // The personal centre is a layer of the page and not a dialog, so it is put away through its
  // property; closeDialogs would not reach it.
  home().showPersonalCenter.set(false);

  alerts().showLanguageSelectViewAlert();
  dialogShot<QWidget>("language-dialog");
  alerts().showFeedbackViewAlert();
  auto* feedback = top<HomeFeedbackView>();
  ASSERT_NE(feedback, nullptr);
  click(feedback->typeChoice(1));
  still("feedback-question");
  click(feedback->tabButton(FeedbackViewModel::kConnectTab));
  still("feedback-connect");
  click(feedback->tabButton(FeedbackViewModel::kQuestionTab));
  closeDialogs();

  alerts().showMessageCenterViewAlert();
  auto* centre = top<HomeMessageCenterView>();
  ASSERT_NE(centre, nullptr);
  // The cards are loaded after the dialog opens; a picture taken at once would show an empty
  // centre.
  ASSERT_TRUE(waitFor([&] { return !centre->cards().empty() && !overlay().loadingShown(); }));
  still("message-centre-list");
  click(centre->tabButton(HomeMessageCenterViewModel::kMessagesTab));
  still("message-centre-messages");
  click(centre->cards()[0]);
  still("message-centre-detail");
  closeDialogs();

  click(topBar().cdkButton());
  dialogShot<QWidget>("redeem-code");
}

void ScreensInEveryLanguage::alertDialogs() {
  // The alerts are called directly with sample data and callbacks that do nothing: only their look
  // is tested, and no button is pressed.
  alerts().showPromptRechargeAlert("https://sandbox.test/pay/isp");
  dialogShot<QWidget>("alert-prompt-recharge");
  alerts().showOpenAllPortIpInsufficientAlert([] {}, 7, 50);
  dialogShot<QWidget>("alert-insufficient-ips");
  alerts().showUnFavoriteAlert("198.51.100.23", [] {});
  dialogShot<QWidget>("alert-unfavorite");
  alerts().showAccountExceptionAlert();
  dialogShot<QWidget>("alert-account-exception");
  using Update = sandbox::SandboxScenario::Update;
  for (const auto& [update, screen] : {std::pair{Update::optional, "update-optional"}, std::pair{Update::forced, "update-forced"}}) {
    auto scenario = sandbox_.api().data().scenario();
    scenario.update = update;
    setScenario(scenario);
    home().checkUpdateRequest();
    ASSERT_TRUE(waitFor([&] { return home().showUpdate(); })) << screen;
    still(screen);
    // Cleared before the next pass. Left on, it would satisfy the next wait at once, and the
    // forced update could be pictured with the optional one's content.
    home().showUpdate.set(false);
  }
  alerts().showPopupViewAlert();
  dialogShot<QWidget>("popup");
  home().showDeleteTodayListAlert("198.51.100.23、198.51.100.24", {"198.51.100.23", "198.51.100.24"});
  dialogShot<QWidget>("today-delete-confirm");
}

void ScreensInEveryLanguage::signInDialogs() {
  alerts().showLoginPage();
  dialogShot<QWidget>("login");
  alerts().showRegisterPage();
  dialogShot<QWidget>("register");
  alerts().showForgotPasswordPage();
  dialogShot<QWidget>("forgot-password");
  alerts().showGoogleAuthenticatorReminderAlert();
  dialogShot<QWidget>("safety-reminder");
  // A copy of the model of the signed-in account, which both two-step pages need as input. Their
  // callbacks do nothing, so the session stays as it is.
  const LoginModel signedIn = login().loginModel();
  alerts().showGoogleAuthenticatorPage("demo@quenby.test", signedIn, [](const LoginModel&) {});
  dialogShot<QWidget>("two-step-authenticator");
  alerts().showMailboxAuthenticatorPage("demo@quenby.test", signedIn, [](const LoginModel&) {});
  dialogShot<QWidget>("two-step-mailbox");
}

// A failed ASSERT ends only the method it stands in. The later methods still run, so one run can
// report trouble on several screens.
TEST_P(ScreensInEveryLanguage, EveryScreenShowsItsTextsWholeInItsLanguage) {
  startSignedIn();
  ispScreens();
  ispFilterScreens();
  apiScreens();
  staticScreens();
  settingsScreens();
  accountDialogs();
  alertDialogs();
  signInDialogs();
}

INSTANTIATE_TEST_SUITE_P(Locales, ScreensInEveryLanguage,
                         ::testing::ValuesIn(TranslationMgr::kLocales.begin(), TranslationMgr::kLocales.end()),
                         [](const auto& info) {
                           std::string name(info.param);
                           // GoogleTest allows only letters, digits and underscores in the name of
                           // a parameter, so "zh-tw" becomes "zh_tw".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace app::testing
