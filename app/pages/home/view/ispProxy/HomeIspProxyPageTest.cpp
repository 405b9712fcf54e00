// The ISP page in the window as the executable runs it, signed in against the sandbox with the
// engine in-process: the navigation, the proxy list with its filter bar and actions, and the
// pictures of every state in English and Thai.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "LineJson.h"
#include "common/NetworkImage.h"
#include "http/HttpTestSupport.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/api/HomeRightApiView.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/home/view/ispProxy/BannerCarousel.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/LazyLoadScrollView.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "utils/TestTyping.h"

namespace app::testing {
namespace {

using Level = HomeRightSearchView::Level;

// The parameter is the language code. The helpers look their widgets up on each call, because
// choosing another navigation entry deletes the panel and builds a new one; a list or bar pointer
// kept across such a switch would dangle.
class HomeIspProxyPageTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void startSignedIn() {
    // Language and sign-in are stored before start(), so the window already comes up with both.
    storeLanguage(GetParam());
    storeSignIn();
    start();
    // Both halves are needed: a full batch alone does not show that loading has ended, and an idle
    // list may simply not have begun to load.
    ASSERT_TRUE(waitFor([&] { return home().lineList().size() == HomePageController::kLineBatch && !home().isLineListLoading(); }));
    // The sandbox's unread notice is its own screen's subject; it would cover the list here.
    ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
    home().showImportantNotice.set(false);
    QApplication::processEvents();
  }
  // Gives null while another mode's panel is shown. panel(), list() and bar() dereference the
  // result, so they need the ISP mode with the proxy list chosen.
  HomeIspProxyView* ispPage() { return dynamic_cast<HomeIspProxyView*>(page().modePanel()); }
  HomeRightProxyListView* panel() { return ispPage()->proxyListPanel(); }
  HomeListView* list() { return panel()->list(); }
  HomeRightSearchView* bar() { return list()->searchBar(); }

  boost::json::array catalogueLines(std::size_t n, std::size_t from) {
    boost::json::array lines;
    const auto& all = sandbox_.api().data().catalog().lines();
    for (std::size_t i = from; i < from + n; ++i) {
      lines.push_back(sandbox::lineJson(all[i % all.size()], sandbox_.api().data().cipher(),
                                        sandbox_.api().data().forwardAddress()));
    }
    return lines;
  }
  // Scripts a single reply to the line list request, so a test calls this just before the scroll
  // or refresh that is to receive it. The delay holds the reply back and keeps the loading state
  // visible for that long.
  void scriptLines(boost::json::array lines, std::chrono::milliseconds delay = {}) {
    sandbox::ScriptedReply reply;
    reply.code = 0, reply.data = std::move(lines), reply.delay = delay, reply.times = 1;
    sandbox_.api().script("/api/v2/get_line_list", reply);
  }
  // As far down as the rows reach: the table lays out new rows on a later turn of the event
  // loop, so its scroll range is brought up to date first.
  void scrollToEnd() {
    list()->rows()->doItemsLayout();
    QScrollBar* scroll = list()->rows()->verticalScrollBar();
    // Qt reports a value change only when the value differs, so a bar already at its maximum
    // triggers nothing here unless the layout above has extended the range.
    scroll->setValue(scroll->maximum());
    QApplication::processEvents();
  }
  // Picks a row by its text with a real mouse click; the list must already be open. The position
  // in texts() is used as the model row. A text that is absent gives -1 and fails the assertion,
  // which leaves this helper but not the calling test.
  void chooseRow(Level level, const QString& text) {
    HomeSearchView* dropDown = list()->dropDown(level);
    const int row = static_cast<int>(dropDown->texts().indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    QListView* view = dropDown->listView();
    const QModelIndex index = view->model()->index(row, 0);
    // A row outside the viewport has a rectangle outside it too, so without scrolling the click
    // would miss. The click goes to the viewport because that is the widget in which an item view
    // receives its mouse events.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  void tapInto(Level level) { click(bar()->field(level)->edit()); }
};

// Follows one search from the fields to the request and back: the place picked in the drop-downs
// must appear in the form values sent, and then in the rows shown. An empty result, Clear and
// Refresh follow on the same page.
TEST_P(HomeIspProxyPageTest, APlaceChosenByTypingAndClickingIsWhatSearchAsksForAndShows) {
  startSignedIn();
  ASSERT_NE(ispPage(), nullptr);
  EXPECT_EQ(ispPage()->leftView()->width(), HomeIspProxyLeftView::kWidth);
  shot("isp-page");

  tapInto(Level::country);
  typeText(bar()->field(Level::country)->edit(), QStringLiteral("u"));
  EXPECT_TRUE(list()->dropDown(Level::country)->isVisible());
  shot("isp-country-dropdown");
  chooseRow(Level::country, QStringLiteral("US"));
  tapInto(Level::state);
  shot("isp-state-dropdown");
  chooseRow(Level::state, QStringLiteral("Ohio"));
  tapInto(Level::city);
  chooseRow(Level::city, QStringLiteral("Columbus"));
  tapInto(Level::isp);
  shot("isp-isp-dropdown");
  // Nothing is picked from this list, so the arrow closes what the tap opened. The zip list below
  // is handled in the same way.
  click(bar()->field(Level::isp)->arrow());
  tapInto(Level::zip);
  shot("isp-zip-dropdown");
  click(bar()->field(Level::zip)->arrow());

  // Counted right before the click, so the check for before + 1 proves that one press sends
  // exactly one request, whatever was loaded earlier.
  const auto before = sent("/api/v2/get_line_list");
  click(bar()->searchButton());
  ASSERT_TRUE(toastShown("ProxyList search success"));
  ASSERT_EQ(sent("/api/v2/get_line_list"), before + 1);
  const auto asked = sandbox_.recordsOf("/api/v2/get_line_list").back();
  EXPECT_EQ(asked.formValue("country"), "US");
  EXPECT_EQ(asked.formValue("state"), "Ohio");
  EXPECT_EQ(asked.formValue("city"), "Columbus");
  EXPECT_TRUE(waitFor([&] { return logged("click_search") == 1; }));
  const int rows = list()->model()->rowCount();
  // Without at least one row the loop below would check nothing and still pass.
  ASSERT_GT(rows, 0);
  for (int row = 0; row < rows; ++row) {
    EXPECT_EQ(list()->model()->index(row, ProxyListTableModel::city).data().toString(), QStringLiteral("Columbus"));
    // The last two parts of each address must be masked, as in 12.34.***.***.
    EXPECT_TRUE(list()->model()->index(row, ProxyListTableModel::ip).data().toString().endsWith(".***.***"));
  }

  // A place without lines: an empty list and the information toast.
  home().searchViewModel.cityController.set("Nowhere");
  click(bar()->searchButton());
  ASSERT_TRUE(toastShown("Proxy list is empty, please check if the search criteria you enter are correct"));
  EXPECT_EQ(list()->model()->rowCount(), 0);
  shot("isp-empty-result");

  // Clear empties the fields; Refresh reloads the whole list.
  click(bar()->clearLink());
  EXPECT_EQ(bar()->field(Level::country)->edit()->text(), QString());
  click(panel()->refreshButton());
  // The list was empty after the failed search, so a full batch here can only come from the reload
  // and not from rows left over.
  ASSERT_TRUE(waitFor([&] { return list()->model()->rowCount() == HomePageController::kLineBatch; }));
}

// Walks the batches by number: 100 lines at the start, 200 after a full batch, 236 after one of
// 36. The short batch marks the end of the list, so a third scroll must send nothing. A slow
// refresh then shows the loading animation.
TEST_P(HomeIspProxyPageTest, ScrollingToTheEndAddsBatchesUntilAShortOneAndShowsTheLoading) {
  startSignedIn();
  // Taken after the sign-in has loaded its first batch, so only the requests caused by scrolling
  // are counted below.
  const auto first = sent("/api/v2/get_line_list");
  scriptLines(catalogueLines(100, 100));
  scrollToEnd();
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() == 200u; }));
  scriptLines(catalogueLines(36, 200));
  scrollToEnd();
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() == 236u; }));
  scrollToEnd();
  // Gives a wrongly sent third request time to reach the sandbox before the count is checked.
  QTest::qWait(200);
  EXPECT_EQ(sent("/api/v2/get_line_list"), first + 2) << "one request per end reached, none after a short batch";
  list()->rows()->verticalScrollBar()->setValue(list()->rows()->verticalScrollBar()->maximum() / 2);
  shot("isp-page-236-rows");

  // The reply takes 1500 ms, so the check made about 300 ms into the loading still falls well
  // within it.
  scriptLines(catalogueLines(100, 0), std::chrono::milliseconds(1500));
  click(panel()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().isLineListLoading(); }));
  QTest::qWait(300);
  EXPECT_TRUE(list()->loading()->isVisible());
  shot("isp-loading");
  ASSERT_TRUE(waitFor([&] { return !home().isLineListLoading(); }));
  EXPECT_FALSE(list()->loading()->isVisible());
  // Refresh replaces the rows: had it appended the new batch, there would be 336.
  EXPECT_EQ(list()->model()->rowCount(), 100);
}

// Covers the left column: the version, the banner carousel, the switch between panels and the
// change of the bottom block. The left view itself outlives the panel switches, so the pointer to
// it stays good throughout.
TEST_P(HomeIspProxyPageTest, TheNavigationSwitchesPanelsAndTheBannersTurnOnlyByTheUser) {
  startSignedIn();
  HomeIspProxyLeftView* left = ispPage()->leftView();
  EXPECT_EQ(left->versionLabel()->text(), QStringLiteral("V") + QString::fromStdString(home().appVersion()));
  BannerCarousel* carousel = left->carousel();
  ASSERT_NE(carousel, nullptr);
  // A second page is needed for dot(1) and for the wrap-around, and the first picture must have
  // arrived before it is checked and clicked.
  ASSERT_TRUE(waitFor([&] { return carousel->pageCount() > 1 && carousel->picture(0)->hasImage(); }));
  EXPECT_TRUE(carousel->picture(0)->isVisible());
  EXPECT_EQ(home().bannerIndex(), 0);
  QTest::qWait(400);
  EXPECT_EQ(home().bannerIndex(), 0) << "the carousel turns only when the user moves it";
  QTest::mouseClick(carousel->dot(1), Qt::LeftButton);
  EXPECT_EQ(home().bannerIndex(), 1);
  // From page 1, moving on by pageCount - 1 lands on pageCount, which wraps to 0. With three pages
  // that is 1 + 2 = 3, hence page 0.
  carousel->turn(carousel->pageCount() - 1);
  EXPECT_EQ(home().bannerIndex(), 0) << "it wraps around";
  // Lets the slide finish, so that picture 0 stands in its place when it is clicked.
  QTest::qWait(BannerCarousel::kSlideMs + 100);
  const auto openedBefore = opened_.size();
  click(carousel->picture(0));
  ASSERT_EQ(opened_.size(), openedBefore + 1);
  EXPECT_EQ(opened_.back().toStdString(), home().bannerList().front().jump_url);
  shot("isp-carousel");

  // Another entry replaces the panel; coming back builds the list anew.
  click(left->entry(1));
  EXPECT_EQ(ispPage()->proxyListPanel(), nullptr);
  // selectedEntry holds the entry's number and not its position: position 1 has number 2.
  EXPECT_EQ(home().leftNavigationViewModel.selectedEntry, 2);
  click(left->entry(0));
  ASSERT_NE(ispPage()->proxyListPanel(), nullptr);
  // The loader belongs to the newly built list, so it must start from its resting state.
  EXPECT_EQ(list()->loader()->loadMoreStatus(), LoadingStatus::STABLE);

  // Once the activity pop-up was closed the pop-up's side picture stands there instead.
  home().leftNavigationViewModel.popupClosed.set(true);
  ASSERT_NE(left->sideImage(), nullptr);
  EXPECT_EQ(left->carousel(), nullptr);
  EXPECT_EQ(left->sideImage()->address().toStdString(), home().popupModel().left_img.value_or(""));
  EXPECT_TRUE(left->websiteLink()->isVisible());
  click(left->websiteLink());
  EXPECT_EQ(opened_.back().toStdString(), home().configModel().website.value_or(""));
  shot("isp-popup-side-image");
}

// Checks what the panel's buttons and links open, and that Test records leaves the state of a run
// untouched. The state is set directly on the controller, so no real run is needed.
TEST_P(HomeIspProxyPageTest, TheActionsAskForTheSignInAndTestRecordsNeverArmsARunningRun) {
  startSignedIn();
  click(panel()->portForwardListButton());
  EXPECT_TRUE(home().showPortForwardList());
  home().showPortForwardList.set(false);

  // A run under way: its dialog opens again as it stands.
  home().detectPhase = 1;
  home().startEnabled.set(false);
  home().stopEnabled.set(true);
  click(panel()->testRecordsLink());
  ASSERT_EQ(dialogs().count(), 1);
  EXPECT_EQ(home().detectPhase, 1);
  EXPECT_FALSE(home().startEnabled()) << "not armed again";
  EXPECT_TRUE(home().stopEnabled());
  // Closes the dialog, so that a count of 1 after the next click means a newly opened one.
  clickOutside();
  home().detectPhase = 2;
  click(panel()->testRecordsLink());
  ASSERT_EQ(dialogs().count(), 1);
  EXPECT_EQ(home().detectPhase, 2) << "the last record arms nothing either";
  clickOutside();

  const auto openedBefore = opened_.size();
  click(panel()->tutorialLink());
  click(panel()->countryCodeLink());
  ASSERT_EQ(opened_.size(), openedBefore + 2);
  // opened_ keeps the addresses in the order of the clicks, so the tutorial comes first and the
  // country codes second.
  EXPECT_EQ(opened_[openedBefore].toStdString(), home().servicePages().tutorial);
  EXPECT_EQ(opened_[openedBefore + 1].toStdString(), home().servicePages().countryCode);

  // Signed out: the login dialog instead of the port list or the browser list.
  login().isLogin.set(false);
  // The flag was reset to false earlier in the test, so its staying false shows that the click did
  // not open the port list while signed out.
  click(panel()->portForwardListButton());
  EXPECT_FALSE(home().showPortForwardList());
  EXPECT_NE(alerts().loginPage(), nullptr);
}

// A list opened by its arrow closes wherever the user moves on, and no page shows a list open
// that the user did not open there; Clear alone leaves it open.
TEST_P(HomeIspProxyPageTest, AnOpenDropDownClosesWhereverTheUserMovesOn) {
  startSignedIn();
  // The API page's search fields work on this same view model, so a list opened there shows up in
  // these flags as well.
  HomeSearchViewModel& filter = home().searchViewModel;
  // The order is country, state, city, and the expected vectors below follow it.
  const auto openFlags = [&] {
    return std::vector<bool>{filter.showCountrySearch(), filter.showStateSearch(), filter.showCitySearch()};
  };
  const auto shown = [&](Level level) { return list()->dropDown(level)->isVisible(); };

  // Each arrow flips only its own list; a tap into a field leaves that one open alone.
  click(bar()->field(Level::country)->arrow());
  click(bar()->field(Level::state)->arrow());
  EXPECT_EQ(openFlags(), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(shown(Level::country) && shown(Level::state));
  click(bar()->field(Level::state)->arrow());
  EXPECT_EQ(openFlags(), (std::vector<bool>{true, false, false}));
  tapInto(Level::city);
  EXPECT_EQ(openFlags(), (std::vector<bool>{false, false, true}));
  click(bar()->field(Level::city)->arrow());
  ASSERT_TRUE(shownDropDowns().empty());

  // One way of leaving an open list. keepsTheList defaults to false, so a move closes the list
  // unless its entry says otherwise.
  struct Move {
    const char* name;
    std::function<void()> moveOn;
    bool keepsTheList = false;
  };
  const Move moves[] = {
      {"Escape", [&] { pressEscape(); }},
      {"Clear", [&] { click(bar()->clearLink()); }, true},
      {"Tab from the country field to the next",
       [&] {
         QLineEdit* country = bar()->field(Level::country)->edit();
         // The key is sent to the field itself, so the field is given the focus first; the check
         // afterwards shows that Tab really moved it on.
         country->setFocus();
         QTest::keyClick(country, Qt::Key_Tab);
         EXPECT_FALSE(country->hasFocus());
       }},
      {"another window taking the focus, and back", [&] { leaveForAnotherWindow(); }},
      {"minimise and restore", [&] { minimiseAndRestore(); }},
      {"the window hidden and shown again",
       [&] {
         window().hide();
         QApplication::processEvents();
         window().show();
       }},
      {"a click on a row of the list",
       [&] {
         QTableView* rows = list()->rows();
         QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 2)).center());
       }},
      {"a dialog opening",
       [&] {
         click(topBar().cdkButton());
         ASSERT_EQ(dialogs().count(), 1);
         // Checked while the dialog is still open, because clickOutside could close a list as well
         // and hide the difference.
         EXPECT_TRUE(shownDropDowns().empty()) << "none over the dialog";
         clickOutside();
       }},
      {"the left navigation there and back",
       [&] {
         // Leaving deletes the proxy list panel and coming back builds another over the same
         // flags, so a flag left on would open the new panel's list.
         click(ispPage()->leftView()->entry(1));
         click(ispPage()->leftView()->entry(0));
       }},
      {"another mode and back",
       [&] {
         click(topBar().tab(3));
         click(topBar().tab(1));
       }},
      {"the API page, its own list, and Back",
       [&] {
         click(ispPage()->leftView()->entry(3));
         auto* api = dynamic_cast<IspApiPage*>(routes().apiPage());
         ASSERT_NE(api, nullptr);
         EXPECT_TRUE(shownDropDowns().empty()) << "the API page shows no list the user did not open there";
         auto* random = dynamic_cast<HomeRightApiView*>(api->body());
         ASSERT_NE(random, nullptr);
         // Opens a list on the API page so that Back has one to close. Its flag is shared with the
         // ISP page, where the state list would otherwise appear open.
         click(random->searchView()->field(Level::state)->arrow());
         ASSERT_TRUE(filter.showStateSearch());
         click(api->returnButton());
         ASSERT_EQ(routes().apiPage(), nullptr);
       }},
      // The pages also change by other roads than a press: the guides, a finished run, a key.
      {"another mode and back, with no press",
       [&] {
         home().homeType.set(2);
         home().homeType.set(1);
       }},
      {"the API page and back, with no press",
       [&] {
         routes().pushApiPage();
         ASSERT_NE(routes().apiPage(), nullptr);
         EXPECT_TRUE(shownDropDowns().empty());
         routes().popApiPage();
       }},
  };
  // Every move starts from the same state, with only the country list open, and is judged by the
  // flags and by the drop-downs actually on screen, since the two could disagree.
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    click(bar()->field(Level::country)->arrow());
    ASSERT_TRUE(shown(Level::country));
    move.moveOn();
    // Lets queued focus, window and layout events take effect before the result is read.
    QApplication::processEvents();
    EXPECT_EQ(openFlags(), (std::vector<bool>{move.keepsTheList, false, false}));
    EXPECT_EQ(shownDropDowns().size(), move.keepsTheList ? 1u : 0u);
    // The arrow toggles, so a list left open by Clear has to be shut here; otherwise the next
    // round's click would close it instead of opening it.
    if (filter.showCountrySearch()) click(bar()->field(Level::country)->arrow());
  }
  EXPECT_EQ(dialogs().count(), 0);
}

// Each test runs once in English and once in Thai.
INSTANTIATE_TEST_SUITE_P(Locales, HomeIspProxyPageTest, ::testing::Values("en", "th"));

}  // namespace
}  // namespace app::testing
