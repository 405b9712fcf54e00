// The API extraction page in the window as the executable runs it, signed in against the
// sandbox with the engine in-process and a today list at the service: the tabs and their
// memory, the random-proxy link and its example, the today-list panels, links, samples and
// reasons, and the pictures of each in English and Traditional Chinese.
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <ctime>

#include "common/WindowUtil.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/api/ApiDropDown.h"
#include "pages/home/view/api/ApiUseNowAlert.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/HomeLanguageSelectView.h"
#include "pages/home/view/api/HomeApiSearchView.h"
#include "pages/home/view/api/HomeRightApiView.h"
#include "pages/home/view/api/HomeTodayListApiLinkView.h"
#include "pages/home/view/api/HomeTodayListApiView.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/settings/HomeSettingRightView.h"
#include "utils/TestTyping.h"

namespace app::testing {
namespace {

using DropDown = HomeApiSearchView::DropDown;

// Drives the page through clicks and key presses, then compares the widgets with the values in
// home(). The accessors look the current view up at each call, because a tab or a mode change can
// replace it. A cast that meets another view gives null, which the tests use to tell which view is
// showing. GetParam() is the language code the run starts in.
class HomeApiPageTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // The language, the sign-in and the three today entries are stored before start(), so the window
  // comes up with them. The wait for three entries matters because the option lists are built from
  // them. The notice is waited for and then closed, so that it is out of the way before the first
  // tap.
  void startSignedIn() {
    storeLanguage(GetParam());
    storeSignIn();
    putToday({.country = "US", .state = "New York", .city = "New York City", .isp = "AT&T Services"});
    putToday({.country = "US", .state = "Texas", .city = "Austin", .isp = "Comcast Cable"});
    putToday({.country = "DE", .state = "Berlin", .city = "Berlin", .isp = "Deutsche Telekom"});
    start();
    ASSERT_TRUE(waitFor([&] { return home().allTodayList.size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
    home().showImportantNotice.set(false);
    QApplication::processEvents();
  }
  // Copies the next catalogue line and overwrites its four place fields, so each entry is a
  // different line at a place the test chose. The entry carries the current Unix time as text.
  // Call it before start() when the window should find the entry at its first load.
  void putToday(const sandbox::SandboxLine& place) {
    auto line = sandbox_.api().data().catalog().lines()[today_++];
    line.country = place.country, line.state = place.state, line.city = place.city, line.isp = place.isp;
    sandbox_.api().data().putToday(kDemoUser, {line, std::to_string(std::time(nullptr)), line.country, "isp"});
  }
  // The ISP page's "API" entry, as the user taps it.
  void openApiPage() {
    // The cast gives null unless the ISP proxy mode is showing, so a test that went to another
    // mode must tap back to it first.
    auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
    ASSERT_NE(isp, nullptr);
    tap(isp->leftView()->entry(3));
    ASSERT_NE(apiPage(), nullptr);
    QApplication::processEvents();
  }
  // A tap, and the event loop's turn that shows what it built.
  void tap(QWidget* widget) {
    click(widget);
    QApplication::processEvents();
  }
  // Null while the API page is closed, since a cast of a null pointer stays null.
  IspApiPage* apiPage() { return dynamic_cast<IspApiPage*>(routes().apiPage()); }
  // Each of these three goes through the one before it without a check: the page must be open for
  // the first two, and the today-list tab must be showing for linkView().
  HomeRightApiView* randomView() { return dynamic_cast<HomeRightApiView*>(apiPage()->body()); }
  HomeTodayListApiView* chooser() { return dynamic_cast<HomeTodayListApiView*>(apiPage()->body()); }
  HomeTodayListApiLinkView* linkView() { return chooser()->linkView(); }
  // Picks an option as a user does: opens the list, finds the row by its exact text and clicks it.
  // Exactly one match is required, so a missing or doubled option fails here with the shown texts
  // in the message. It returns void because the ASSERT macros need that.
  void choose(DropDown which, const QString& text) {
    HomeApiSearchView* panel = linkView()->searchView();
    tap(panel->field(which));
    ApiDropDownList* list = panel->list(which);
    ASSERT_TRUE(list->isVisible());
    const auto found = list->list()->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString() << " among " << list->shownTexts().join(", ").toStdString();
    // The rectangle is in the viewport's coordinates, so the click must go to the viewport and not
    // to the list widget around it.
    const QRect row = list->list()->visualItemRect(found.front());
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(list->isVisible());
  }
  // LAN sharing is off: the links name loopback, whatever the device's own address.
  std::string origin() { return "http://127.0.0.1:" + std::to_string(apiPort_); }
  // What a customer pastes who selected the whole text and pressed the copy shortcut.
  static std::string copiedWhole(ApiLinkText* text) {
    // Emptied first, so that text left by an earlier copy can't pass for the result of this one.
    QApplication::clipboard()->clear();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text().toStdString();
  }
  // The pieces of a written-out link shown in blue, in their order.
  static QStringList bluePieces(const ApiLinkText* text) {
    QStringList pieces;
    // Walks the first block alone, as the link is one paragraph however many lines it wraps to. A
    // fragment is a run of one format, so two blue pieces come out separately only because dark
    // text stands between them.
    for (auto piece = text->document()->firstBlock().begin(); !piece.atEnd(); ++piece) {
      if (piece.fragment().charFormat().foreground().color() == QColor(ApiStyle::kBlue)) {
        pieces.append(piece.fragment().text());
      }
    }
    return pieces;
  }
  // Counts the lines after wrapping; the number of blocks would stay at one for a long link.
  static int shownLines(const ApiLinkText* text) { return text->document()->firstBlock().layout()->lineCount(); }

  // Index of the next catalogue line putToday() takes. GoogleTest builds a new fixture for each
  // test, so it starts at 0 every time.
  std::size_t today_ = 0;
};

// Follows what survives a visit: the chosen tab and the chosen today-list link are kept in home()
// and come back, while the values picked in a link's panel are lost with the page.
TEST_P(HomeApiPageTest, ThePageOpensOnTheTabLeftLastAndReturnComesBack) {
  startSignedIn();
  // Switched on beforehand so that the check after opening proves the page closes it.
  home().showPersonalCenter.set(true);
  openApiPage();
  EXPECT_FALSE(home().showPersonalCenter());
  EXPECT_FALSE(WindowUtil::windowButtonsVisible(window()));
  ASSERT_NE(randomView(), nullptr) << "the first opening shows Random Proxy";
  EXPECT_EQ(apiPage()->tab(0)->width(), IspApiPage::kNavigationWidth);
  // Two of the three stored entries are in the US, so the country appears once, and the order is
  // that of the entries.
  EXPECT_EQ(home().todayApiCountries(), (std::vector<std::string>{"US", "DE"})) << "options from the stored list";

  // The pointer's own enter and leave, sent to the bar: a synthetic move is lost whenever the
  // offscreen platform has not yet routed the cursor to this window.
  QEnterEvent enter(QPointF(300, 20), QPointF(300, 20), QPointF(300, 20));
  QApplication::sendEvent(apiPage()->topBar(), &enter);
  EXPECT_TRUE(apiPage()->topBarHovered()) << "anywhere over the bar";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(apiPage()->topBar(), &leave);
  EXPECT_FALSE(apiPage()->topBarHovered());

  tap(apiPage()->tab(1));
  ASSERT_NE(chooser(), nullptr);
  // The third link takes a format and a starting port but no location, and has no "Use now"
  // button; the absent controls are reported as null.
  tap(chooser()->button(2));
  ASSERT_EQ(home().todayListApiIndex(), 2);
  auto* custom = linkView();
  EXPECT_EQ(custom->searchView()->field(DropDown::country), nullptr);
  EXPECT_NE(custom->searchView()->field(DropDown::startPort), nullptr);
  EXPECT_EQ(custom->useNowButton(), nullptr);
  // The format is moved off its default here so that the t=json expected after reopening shows a
  // fresh start and not an untouched value.
  choose(DropDown::format, "txt");
  EXPECT_NE(linkView()->link().find("&t=txt&"), std::string::npos);

  // After this tap the earlier page and view pointers must not be used; the accessors are called
  // again below.
  tap(apiPage()->returnButton());
  EXPECT_EQ(routes().apiPage(), nullptr);
  EXPECT_TRUE(WindowUtil::windowButtonsVisible(window()));
  openApiPage();
  ASSERT_NE(chooser(), nullptr) << "reopens on Today List API";
  EXPECT_EQ(home().todayListApiIndex(), 2);
  EXPECT_EQ(linkView()->link(), origin() + "/v1/today_custom_ip?sn=proxy_sn_from_today_list&t=json&port=" +
                                    home().settingViewModel.beginPortInEffect())
      << "its values start afresh";
  // Going to the other tab and back must keep the chosen link as well, not just closing and
  // reopening the page.
  tap(apiPage()->tab(0));
  tap(apiPage()->tab(1));
  EXPECT_EQ(home().todayListApiIndex(), 2);
}

// Types into the shared filter bar and checks one link in four places: the model, the URL row, the
// annotated example and the clipboard.
TEST_P(HomeApiPageTest, TheRandomProxyLinkFollowsTheSharedFilterAndCopiesWhatWasTyped) {
  startSignedIn();
  openApiPage();
  HomeRightApiView* view = randomView();
  ASSERT_NE(view, nullptr);
  HomeRightSearchView* bar = view->searchView();
  EXPECT_EQ(bar->searchButton(), nullptr);
  // The spaces and the "&" are chosen to need encoding. Left raw, the "&" would end the city
  // parameter early; encoded, a space is %20 and "&" is %26, so "AT&T" must arrive as "AT%26T".
  typeText(bar->field(HomeRightSearchView::city)->edit(), QStringLiteral("Rancho Santa Margarita & Dove Canyon"));
  typeText(bar->field(HomeRightSearchView::isp)->edit(), QStringLiteral("AT&T"));
  const std::string link = home().searchViewModel.apiUrlController();
  EXPECT_NE(link.find("city=Rancho%20Santa%20Margarita%20%26%20Dove%20Canyon&"), std::string::npos) << link;
  EXPECT_NE(link.find("&isp=AT%26T&"), std::string::npos) << link;
  EXPECT_TRUE(link.starts_with(origin() + "/v1/ips?")) << link << ": loopback and the engine's real API port";
  EXPECT_EQ(view->urlText()->text().toStdString(), link);
  // Two switches far apart in the link: number 1 marks the country piece and number 6 the port
  // piece. No country was chosen, so its piece reads "country=all".
  tap(view->switchButton(1));
  tap(view->switchButton(6));
  ApiLinkText* example = view->exampleText();
  // The draw binds from the first port of the range, which the engine takes.
  const QString firstPort = QString::fromStdString(home().settingViewModel.beginPortInEffect());
  EXPECT_EQ(bluePieces(example), (QStringList{"country=all", "port=" + firstPort})) << example->text().toStdString();
  EXPECT_NE(link.find("&port=" + firstPort.toStdString() + "&"), std::string::npos) << link;
  // Moves the reasons off their first tab, so that the later check for index 0 shows a reset.
  tap(view->reasons()->tab(1));
  EXPECT_EQ(view->reasons()->explanation()->text(),
            "- " + QString::fromStdString(tr("The interface request failed, please check the network environment and try again")));
  shot("api-random");
  // The example wraps, and what a customer copies of it is the link as it works.
  EXPECT_GT(shownLines(example), 1);
  EXPECT_EQ(copiedWhole(example), link);
  tap(view->copyButton());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), link);
  EXPECT_TRUE(toastShown("Copy success!"));

  // Leaving the tab and coming back builds a new view, so the pointer is fetched again. Switches
  // and the chosen reason belong to the view and start over; the typed city belongs to the search
  // model and stays.
  tap(apiPage()->tab(1));
  tap(apiPage()->tab(0));
  view = randomView();
  for (int i = 0; i < HomeRightApiView::kSwitches; ++i) EXPECT_FALSE(view->switchOn(i));
  EXPECT_EQ(view->reasons()->selected(), 0) << "Balance is zero again";
  EXPECT_EQ(home().searchViewModel.cityController(), "Rancho Santa Margarita & Dove Canyon") << "the filter outlives the view";
  shot("api-random-reasons");
}

// Walks one link from its defaults to a value in each parameter and back, checking the whole URL
// each time, so that the order of the parameters is tested along with their values.
TEST_P(HomeApiPageTest, TodayListChoicesNarrowTheOptionsAndShowInTheLink) {
  startSignedIn();
  // Set before the page is opened, so it opens straight on the today-list tab.
  home().apiPageIndex.set(1);
  openApiPage();
  ASSERT_NE(chooser(), nullptr);
  tap(chooser()->button(0));
  HomeTodayListApiLinkView* one = linkView();
  const std::string port = home().settingViewModel.beginPortInEffect();
  // With nothing chosen each parameter still stands in the link with its default: num=1, "all" for
  // the four places, json, and the first port of the range in effect.
  EXPECT_EQ(one->link(), origin() + "/v1/today_random_ip?num=1&country=all&state=all&city=all&t=json&port=" + port +
                             "&isp=all");
  HomeApiSearchView* panel = one->searchView();
  EXPECT_TRUE(panel->field(DropDown::country)->showsHint());
  EXPECT_EQ(panel->field(DropDown::startPort)->text()->text().toStdString(), port) << "the hint is the setting";
  // The choice must drop Berlin from the states and keep New York and Texas. Choosing New York
  // next leaves one city, so the order of these choices matters.
  choose(DropDown::country, "US");
  EXPECT_EQ(panel->list(DropDown::state)->shownTexts(), (QStringList{"New York", "Texas"}));
  choose(DropDown::state, "New York");
  EXPECT_EQ(panel->list(DropDown::city)->shownTexts(), QStringList{"New York City"});
  choose(DropDown::city, "New York City");
  choose(DropDown::isp, "AT&T Services");
  // Leading zeros are typed on purpose: the link below must carry num=7, not num=007.
  typeText(panel->ipCountEdit(), QStringLiteral("007"));
  EXPECT_TRUE(panel->ipCountClear()->isVisible());
  // One above the first port, so the value differs from the default and still has to be among the
  // offered ports.
  choose(DropDown::startPort, QString::fromStdString(std::to_string(std::stoi(port) + 1)));
  EXPECT_EQ(one->link(), origin() + "/v1/today_random_ip?num=7&country=US&state=New%20York&city=New%20York%20City"
                                    "&t=json&port=" + std::to_string(std::stoi(port) + 1) + "&isp=AT%26T%20Services");
  EXPECT_EQ(one->urlText()->text().toStdString(), one->link());
  tap(panel->field(DropDown::country));
  // The lower-case "d" has to find "DE", so the search ignores case; "US" has no such letter and
  // disappears.
  typeText(panel->list(DropDown::country)->searchBox(), QStringLiteral("d"));
  EXPECT_EQ(panel->list(DropDown::country)->shownTexts(), QStringList{"DE"});
  shot("api-today-random-dropdown");
  tap(panel->field(DropDown::country));
  shot("api-today-random");

  // Clear takes the link back to its defaults and empties the count field, yet the state options
  // stay those of the US. A check that expected Berlin again would fail.
  tap(panel->clearLink());
  EXPECT_EQ(one->link(), origin() + "/v1/today_random_ip?num=1&country=all&state=all&city=all&t=json&port=" + port +
                             "&isp=all");
  EXPECT_TRUE(panel->ipCountEdit()->text().isEmpty());
  EXPECT_FALSE(panel->ipCountClear()->isVisible());
  EXPECT_EQ(panel->list(DropDown::state)->shownTexts(), (QStringList{"New York", "Texas"})) << "the narrowing stays";

  // The second link has a count but no starting port, so one control is null and the other is not.
  tap(chooser()->button(1));
  HomeApiSearchView* listPanel = linkView()->searchView();
  EXPECT_EQ(listPanel->field(DropDown::startPort), nullptr);
  EXPECT_NE(listPanel->ipCountEdit(), nullptr);
  shot("api-today-list");
  tap(chooser()->button(2));
  shot("api-today-custom");
}

// A today-list panel's open list closes on Escape, on a click on another control of the page
// and under a dialog.
TEST_P(HomeApiPageTest, ATodayListPanelsOpenListClosesWhereverTheUserMovesOn) {
  startSignedIn();
  home().apiPageIndex.set(1);
  home().todayListApiIndex.set(0);
  openApiPage();
  // Asks for the panel at each use, so no step holds a pointer from before the one that ran ahead
  // of it.
  const auto panel = [&] { return linkView()->searchView(); };
  // One way of leaving an open list: the name goes into the failure message and the function does
  // the leaving.
  struct Move {
    const char* name;
    std::function<void()> moveOn;
  };
  const Move moves[] = {
      {"Escape", [&] { pressEscape(); }},
      {"a click in the IP num field", [&] { tap(panel()->ipCountEdit()); }},
      {"Use now's question",
       [&] {
         // The lists are checked while the dialog is still up. Cancel then removes it, so nothing
         // is left over the page for the checks after the loop.
         tap(linkView()->useNowButton());
         ASSERT_NE(top<ApiUseNowAlert>(), nullptr);
         EXPECT_TRUE(shownDropDowns().empty()) << "none over the dialog";
         tap(top<ApiUseNowAlert>()->cancelButton());
       }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    // Each round opens the state list afresh and insists that it is visible; otherwise the check
    // for no shown lists would pass without anything having closed.
    tap(panel()->field(DropDown::state));
    ASSERT_TRUE(panel()->list(DropDown::state)->isVisible());
    move.moveOn();
    EXPECT_TRUE(shownDropDowns().empty());
  }
  EXPECT_NE(apiPage(), nullptr) << "Escape closed the list, not the page";
}

// Port texts typed on the Settings pane and never applied reach no link: the links, the port
// choices and the samples name the range the engine serves, and the pane shows that range
// again once the user has left it or switched the language.
TEST_P(HomeApiPageTest, TheLinksNameThePortRangeInEffectAndAnUnappliedEditLastsOnlyOnThePane) {
  startSignedIn();
  // The range in effect is read before anything is typed and serves as the expected value
  // throughout. The typed range is shifted by 1000 at both ends: 40000 to 40009, say, would be
  // typed as 41000 to 41009.
  const std::string first = appConfig().getBeginPort(), last = appConfig().getEndPort();
  const std::pair<std::string, std::string> inEffect{first, last};
  const std::pair<std::string, std::string> typed{std::to_string(std::stoi(first) + 1000),
                                                  std::to_string(std::stoi(last) + 1000)};
  // Goes to the settings mode and finds its pane. It is called again for each visit rather than
  // keeping the first pointer.
  const auto settingsPane = [&] {
    tap(topBar().tab(3));
    return page().modePanel()->findChild<HomeSettingRightView*>();
  };
  const auto typeUnapplied = [&](HomeSettingRightView* pane) {
    pane->beginPortField()->clear();
    typeText(pane->beginPortField(), QString::fromStdString(typed.first));
    pane->endPortField()->clear();
    typeText(pane->endPortField(), QString::fromStdString(typed.second));
  };
  const auto shownRange = [](HomeSettingRightView* pane) {
    return std::pair{pane->beginPortField()->text().toStdString(), pane->endPortField()->text().toStdString()};
  };
  HomeSettingRightView* pane = settingsPane();
  ASSERT_NE(pane, nullptr);
  typeUnapplied(pane);
  // Proves that the fields took the typed text; without it the later comparisons could pass on an
  // edit that never happened.
  ASSERT_EQ(shownRange(pane), typed);

  // Back to the ISP proxy mode, which openApiPage() needs for its cast.
  tap(topBar().tab(1));
  openApiPage();
  ASSERT_NE(randomView(), nullptr);
  const std::string random = home().searchViewModel.apiUrlController();
  EXPECT_NE(random.find("&port=" + first + "&"), std::string::npos) << random;
  tap(apiPage()->tab(1));
  tap(chooser()->button(0));
  HomeTodayListApiLinkView* one = linkView();
  EXPECT_NE(one->link().find("&port=" + first + "&"), std::string::npos) << one->link();
  EXPECT_EQ(one->searchView()->field(DropDown::startPort)->text()->text().toStdString(), first);
  std::vector<std::string> ports;
  // Both ends belong to the range, so 40000 to 40009 would give ten choices.
  for (int port = std::stoi(first); port <= std::stoi(last); ++port) ports.push_back(std::to_string(port));
  EXPECT_EQ(home().todayApiPorts(), ports);
  // Entry 1 of the selector shows the code sample, which holds the link and so has to name the
  // same port.
  one->selector()->setCurrentIndex(1);
  const QString sample = one->codeText()->toPlainText();
  EXPECT_TRUE(sample.contains(QString::fromStdString("port=" + first))) << sample.toStdString();
  EXPECT_FALSE(sample.contains(QString::fromStdString(typed.first))) << sample.toStdString();

  // First way to drop the edit: the user was away on another page and comes back to the pane.
  tap(apiPage()->returnButton());
  pane = settingsPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(shownRange(pane), inEffect) << "back on the pane";

  // Second way: the same edit again, but this time the user stays on the pane while the language
  // changes.
  typeUnapplied(pane);
  // The dialog is opened only once the languages have been loaded, as its cells are needed below.
  ASSERT_TRUE(waitFor([&] { return !home().settingViewModel.languageList().empty(); }));
  alerts().showLanguageSelectViewAlert();
  auto* languages = top<HomeLanguageSelectView>();
  ASSERT_NE(languages, nullptr);
  // The language this run did not start in, so the switch is a real change in both runs.
  const std::string other = std::string(GetParam()) == "en" ? "zh-tw" : "en";
  for (auto* cell : languages->cells()) {
    if (cell->language().code != other) continue;
    // Scrolled into view first, so that the tap lands on a visible cell.
    languages->list()->ensureWidgetVisible(cell);
    tap(cell);
  }
  tap(languages->closeButton());
  ASSERT_EQ(dialogs().count(), 0);
  ASSERT_EQ(appConfig().getLanguageModel().value_or(SettingLanguageModel{}).code, other);
  // Looked up without tapping the mode's tab again: the range must be back through the language
  // switch alone, not through a new visit.
  pane = page().modePanel()->findChild<HomeSettingRightView*>();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(shownRange(pane), inEffect) << "after the language switch";
  EXPECT_EQ(appConfig().getBeginPort(), first) << "nothing was applied";
}

// The first link asks before it opens, the second opens at once. Opened addresses are counted from
// the number at the start, so each step expects exactly one more.
TEST_P(HomeApiPageTest, UseNowAsksFirstWhereTheLinkSpendsBalance) {
  startSignedIn();
  home().apiPageIndex.set(1);
  home().todayListApiIndex.set(0);
  openApiPage();
  const auto before = opened_.size();
  tap(linkView()->useNowButton());
  auto* ask = top<ApiUseNowAlert>();
  ASSERT_NE(ask, nullptr) << "the random-IP link binds and charges";
  shot("api-use-now");
  // Refusing must open nothing, so the count is compared before the question is brought up a
  // second time.
  tap(ask->cancelButton());
  EXPECT_EQ(opened_.size(), before);
  tap(linkView()->useNowButton());
  tap(top<ApiUseNowAlert>()->confirmButton());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == before + 1; }));
  EXPECT_EQ(opened_.back().toStdString(), linkView()->link());

  tap(chooser()->button(1));
  tap(linkView()->useNowButton());
  EXPECT_EQ(top<ApiUseNowAlert>(), nullptr) << "the list link only reads";
  ASSERT_TRUE(waitFor([&] { return opened_.size() == before + 2; }));
  EXPECT_EQ(opened_.back().toStdString(), linkView()->link());

  tap(chooser()->tutorialLink());
  ASSERT_TRUE(waitFor([&] { return opened_.size() == before + 3; }));
  EXPECT_EQ(opened_.back().toStdString(), home().servicePages().todayListApiTutorial());
}

// Goes through the selector's three entries: 0 is the annotated example, 1 the code samples and 2
// the reasons. The language buttons are visible only with the samples.
TEST_P(HomeApiPageTest, SamplesFollowTheValuesAndCopyInTheirLanguage) {
  startSignedIn();
  home().apiPageIndex.set(1);
  home().todayListApiIndex.set(1);
  openApiPage();
  HomeTodayListApiLinkView* two = linkView();
  EXPECT_FALSE(two->languageRow()->isVisible());
  tap(two->exampleCheckBox(1));
  EXPECT_EQ(bluePieces(two->exampleText()), QStringList{"country=all"});
  shot("api-today-list-example");
  EXPECT_EQ(copiedWhole(two->exampleText()), two->link());

  two->selector()->setCurrentIndex(1);
  EXPECT_TRUE(two->languageRow()->isVisible());
  // Names for the pictures, in the order of the language buttons; a new or moved language must be
  // changed here too.
  const std::vector<std::string> screens{"csharp", "curl", "go", "javascript", "php"};
  for (int language = 0; language < 5; ++language) {
    tap(two->languageButton(language));
    const std::string link = two->link();
    // Shown and copied text come from two different functions, so each is compared with its own
    // expected value.
    EXPECT_EQ(two->codeText()->toPlainText().toStdString(), codeSample(sampleLanguageAt(language), link).shown());
    shot("api-sample-" + screens[language]);
    tap(two->codeCopyButton());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), copiedSample(sampleLanguageAt(language), link));
  }
  // The loop ended on PHP, so the clipboard still holds that sample, with its opening tag.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("<?php\n\n$curl = curl_init();")));
  // Chosen while the PHP sample is showing: the sample must take up the new country without a
  // change of language or selector.
  choose(DropDown::country, "DE");
  EXPECT_EQ(two->languageIndex(), 4) << "the language stays";
  EXPECT_TRUE(two->codeText()->toPlainText().contains(QStringLiteral("country=DE"))) << "and the sample follows at once";

  two->selector()->setCurrentIndex(2);
  ASSERT_NE(two->reasons(), nullptr);
  tap(two->reasons()->tab(2));
  shot("api-reasons");
  // Away and back again: the reasons are rebuilt and start at index 0 although tab 2 was chosen
  // before.
  two->selector()->setCurrentIndex(0);
  two->selector()->setCurrentIndex(2);
  EXPECT_EQ(two->reasons()->selected(), 0);
  // The country switch was on when the example was last shown, so an empty list shows that the
  // rebuild switched it off.
  two->selector()->setCurrentIndex(0);
  EXPECT_TRUE(bluePieces(two->exampleText()).isEmpty()) << "no highlight after a rebuild";
}

// Counts the list requests at the sandbox to tell a reload from a list left as it was. The first
// load must be over before the page opens, or its request could be taken for the reload.
TEST_P(HomeApiPageTest, BackOnTheProxyListItsRowsMatchTheFilterChosenOnTheApiPage) {
  startSignedIn();
  ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !home().isLineListLoading(); }));
  openApiPage();
  ASSERT_NE(randomView(), nullptr);
  // Japan, chosen on the API page's own filter bar: the fields are the proxy list's too.
  home().searchViewModel.selectCountry("JP");
  // Counted after the country was chosen and before the return, so that a higher number afterwards
  // means a request sent on the way back.
  const auto before = sent("/api/v2/get_line_list");
  tap(apiPage()->returnButton());
  ASSERT_EQ(apiPage(), nullptr);
  ASSERT_TRUE(waitFor([&] { return sent("/api/v2/get_line_list") > before && !home().isLineListLoading(); }));
  EXPECT_EQ(sandbox_.recordsOf("/api/v2/get_line_list").back().formValue("country"), "JP");
  // Required because the loop below would pass on an empty list.
  ASSERT_FALSE(home().lineList().empty());
  for (const auto& line : home().lineList()) EXPECT_EQ(line.country, "JP");

  // Back again with the fields unchanged: the list stays as it was loaded.
  openApiPage();
  // Nothing was changed this time, so the return must leave the request count where it is.
  const auto unchanged = sent("/api/v2/get_line_list");
  tap(apiPage()->returnButton());
  QApplication::processEvents();
  EXPECT_EQ(sent("/api/v2/get_line_list"), unchanged);
}

// Runs each test twice, once per starting language; texts compared on screen therefore go through
// tr() where they are translated.
INSTANTIATE_TEST_SUITE_P(Locales, HomeApiPageTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app::testing
