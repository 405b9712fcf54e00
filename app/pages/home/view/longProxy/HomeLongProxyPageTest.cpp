// The "Long-term Proxy" mode in the window as the executable runs it, signed in against the
// sandbox's static half with the engine in-process: the lines of the chosen type and country,
// the three filters, sorting, masking, the strip, the left column and its foot, the bottom bar,
// and the pictures of each state.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "StaticJson.h"
#include "common/NetworkImage.h"
#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeSupportBox.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/alert/ActivityPopupView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/longProxy/HomeLongFilterBar.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongRightTopView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/home/view/longProxy/LongUsedListEmptyPanel.h"
#include "pages/home/view/longProxy/LongProxyListTableModel.h"

namespace app::testing {
namespace {

using Filter = HomeLongFilterBar::Filter;
using Column = LongProxyListTableModel::Column;
using Key = LongProxyListSortViewModel::Key;

// Runs each test in the language given as its parameter. The accessors walk down from the window
// at each call and so follow a page that was replaced; list() and bar() dereference the list page
// and may be used only while that page is shown.
class HomeLongProxyPageTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Signed in, on the static mode, with the country and package chosen by themselves.
  void startOnStaticMode() {
    // The language and the sign-in are stored before start(), so that the window finds them when
    // it comes up.
    storeLanguage(GetParam());
    storeSignIn();
    start();
    enterStaticMode();
    // The rows and the package arrive separately, so both are waited for. A failed ASSERT in a
    // helper returns from the helper alone; the calling test carries on.
    ASSERT_TRUE(waitFor([&] { return listLoaded() && !search().longValidityController().empty(); }));
  }
  // An empty answer never counts as loaded, so a test that expects no rows has to wait on the
  // loading flag instead. The old list also satisfies this until a reload begins, which is why
  // callers add a row count or the cell contents.
  bool listLoaded() { return !home().isStaticListLoading() && !statics().staticList().empty(); }
  HomeLongProxyViewModel& statics() { return home().longProxyViewModel; }
  HomeSearchViewModel& search() { return home().searchViewModel; }
  HomeLongProxyView* mode() { return dynamic_cast<HomeLongProxyView*>(page().modePanel()); }
  HomeLongRightProxyListView* listPage() { return mode()->proxyListPage(); }
  HomeLongListView* list() { return listPage()->list(); }
  HomeLongFilterBar* bar() { return list()->filterBar(); }
  // Reads the text as displayed, so an IP comes back masked; shownIps gives the full one.
  QString cell(int row, Column column) { return list()->model()->index(row, column).data().toString(); }
  int rows() { return list()->model()->rowCount(); }

  void tapInto(Filter filter) { click(bar()->field(filter)->edit()); }
  // Needs the list to be open already and finds the entry by its exact text, in the language
  // shown.
  void choose(Filter filter, const QString& text) {
    HomeSearchView* dropDown = list()->dropDown(filter);
    ASSERT_TRUE(dropDown->isVisible());
    const int row = static_cast<int>(dropDown->texts().indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    QListView* view = dropDown->listView();
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling comes before visualRect, since the rectangle of an entry out of view lies outside
    // the viewport and the click would miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  // Waits for the list of that type and country.
  bool showsOnly(const std::string& country, const std::string& typeKey) {
    return waitFor([&] {
      // Without the check for zero rows an empty table would pass, as the loop below would find
      // nothing to object to.
      if (!listLoaded() || rows() == 0) return false;
      for (int row = 0; row < rows(); ++row) {
        // The type cell holds translated text, so the key is translated before comparing; the
        // country is compared as it stands.
        if (cell(row, Column::country).toStdString() != country || cell(row, Column::ispType) != QString::fromStdString(tr(typeKey))) {
          return false;
        }
      }
      return true;
    });
  }
  // A cell that is not a number reads as 0 here, because toInt() falls back to that.
  std::vector<int> pings() {
    std::vector<int> values;
    for (int row = 0; row < rows(); ++row) values.push_back(cell(row, Column::ping).toInt());
    return values;
  }
  // The next static list answers these IPs, each a dual-ISP line of the United States.
  void scriptStaticList(const std::vector<std::string>& ips) {
    boost::json::array lines;
    auto& data = sandbox_.api().data();
    for (std::size_t i = 0; i < ips.size(); ++i) {
      // The index makes the second field differ from line to line, \"STUS900\", \"STUS901\" and so
      // on, and the rows keep the order of the given IPs.
      sandbox::StaticLine line{ips[i], "STUS90" + std::to_string(i), "US", "United States", "California",
                               "Los Angeles", "Comcast", "us.static.sandbox.test", 2};
      lines.push_back(sandbox::staticLineJson(line, data.cipher(), data.forwardAddress()));
    }
    sandbox::ScriptedReply reply;
    // One use only: the reply is meant for the next request, so script it just before the click
    // that reloads.
    reply.code = 0, reply.data = std::move(lines), reply.times = 1;
    sandbox_.api().script("/api/v4/static_list", reply);
  }
  std::vector<std::string> shownIps() {
    std::vector<std::string> ips;
    for (int row = 0; row < rows(); ++row) ips.push_back(decipheredOrEmpty(list()->model()->line(row).ip));
    return ips;
  }
};

TEST_P(HomeLongProxyPageTest, TheModeShowsTheChosenCountrysLinesMaskedWithTheBalanceAndThePackage) {
  startOnStaticMode();
  ASSERT_NE(mode(), nullptr);
  EXPECT_EQ(mode()->leftView()->width(), HomeLongProxyLeftView::kWidth);
  // Dual ISP by default: the first country with IPs left, and its first package with IPs left.
  EXPECT_EQ(search().longCountryController(), "United States");
  EXPECT_EQ(search().longValidityController(), "30 Days");
  // The Chinese literal is a translation key, so the same check holds in both languages.
  EXPECT_EQ(bar()->field(Filter::ispType)->edit()->text().toStdString(), tr("双ISP"));
  EXPECT_TRUE(bar()->field(Filter::country)->edit()->isReadOnly());
  EXPECT_EQ(bar()->balanceLabel()->text(), QStringLiteral("3"));
  EXPECT_FALSE(bar()->rechargeLink()->isVisible());
  ASSERT_TRUE(showsOnly("United States", "双ISP"));
  EXPECT_EQ(list()->model()->columnCount(), LongProxyListTableModel::kColumns);
  for (int row = 0; row < rows(); ++row) {
    EXPECT_EQ(cell(row, Column::ip), QStringLiteral("100.64.***.***")) << "the last two numbers are masked";
    // Both ends are allowed: 30 and 98 pass, 29 and 99 fail.
    EXPECT_GE(cell(row, Column::ping).toInt(), 30);
    EXPECT_LE(cell(row, Column::ping).toInt(), 98);
    EXPECT_EQ(cell(row, Column::city), QStringLiteral("Los Angeles"));
  }
  // The last recorded request is the one behind the rows on screen. The form carries the type as a
  // number, \"2\" here for dual ISP and \"1\" for single ISP in the next test.
  const auto asked = sandbox_.recordsOf("/api/v4/static_list").back();
  EXPECT_EQ(asked.formValue("isp_type"), "2");
  EXPECT_EQ(asked.formValue("country"), "United States");

  // The balance card: the account's total, or the global-balance notice's title while one is loaded.
  HomeLongRightTopView* strip = list()->topStrip();
  // The total is optional and is dereferenced on the next line, so it must have arrived first.
  ASSERT_TRUE(waitFor([&] { return statics().staticInfo().total_balance.has_value(); }));
  EXPECT_EQ(strip->totalLabel()->text(), QString::number(*statics().staticInfo().total_balance));
  const GlobalBalanceModel notice = home().globalBalanceModel();
  ASSERT_TRUE(notice.id.has_value()) << "the sandbox's account has a global balance";
  EXPECT_EQ(strip->titleLabel()->text().toStdString(), notice.title.value_or(""));
  EXPECT_EQ(strip->localIpLabel()->text().toStdString(), home().localIp());
  shot("long-proxy-list");
  // An empty notice has no id, and the title falls back to the translated \"Total IPs\". No wait
  // follows: the label has to change as soon as the model is set.
  home().globalBalanceModel.set(GlobalBalanceModel{});
  EXPECT_EQ(strip->titleLabel()->text().toStdString(), tr("Total IPs"));

  // Taking the last IPs of the package elsewhere: the refresh icon reloads the packages.
  sandbox_.api().data().staticStock().setPackageBalance(kDemoUser, 201, 0);
  // Counted before the click, so that the wait is for the request this click sends and for the
  // balance it brings.
  const auto before = sent("/v3/user/list_static_area");
  click(strip->refreshButton());
  ASSERT_TRUE(waitFor([&] { return sent("/v3/user/list_static_area") == before + 1 && search().longValidityBalance() == 0; }));
  EXPECT_EQ(bar()->balanceLabel()->text(), QStringLiteral("0"));
  EXPECT_TRUE(bar()->rechargeLink()->isVisible());
  const auto opened = opened_.size();
  click(bar()->rechargeLink());
  ASSERT_EQ(opened_.size(), opened + 1);
  EXPECT_EQ(opened_.back().toStdString(), login().loginModel().pay_url->static_.value_or(""));
  shot("long-proxy-list-no-ips-left");
}

TEST_P(HomeLongProxyPageTest, TheFiltersChooseTypeCountryAndPackageAndTheListFollows) {
  startOnStaticMode();
  tapInto(Filter::ispType);
  EXPECT_TRUE(list()->dropDown(Filter::ispType)->isVisible());
  EXPECT_EQ(bar()->field(Filter::ispType)->arrowImage(), QStringLiteral("images/up_gray.png"));
  shot("long-ip-type-dropdown");
  choose(Filter::ispType, QString::fromStdString(tr("单ISP")));
  EXPECT_FALSE(list()->dropDown(Filter::ispType)->isVisible());
  // Single ISP: Japan is the first country with IPs left.
  ASSERT_TRUE(waitFor([&] { return search().longCountryController() == "Japan"; }));
  ASSERT_TRUE(showsOnly("Japan", "单ISP"));
  EXPECT_EQ(sandbox_.recordsOf("/api/v4/static_list").back().formValue("isp_type"), "1");

  tapInto(Filter::country);
  shot("long-country-dropdown");
  EXPECT_EQ(list()->dropDown(Filter::country)->texts(), (QStringList{QStringLiteral("Japan"), QStringLiteral("United States")}));
  choose(Filter::country, QStringLiteral("United States"));
  ASSERT_TRUE(showsOnly("United States", "单ISP"));
  // The package follows both other filters: the United States gave \"30 Days\" with 3 IPs under
  // dual ISP, and gives \"7 Days\" with 1 under single ISP.
  EXPECT_EQ(search().longValidityController(), "7 Days");
  EXPECT_EQ(bar()->balanceLabel()->text(), QStringLiteral("1"));

  // A field tap opens one list and closes the others; the arrow opens a second one beside it.
  tapInto(Filter::validity);
  EXPECT_TRUE(list()->dropDown(Filter::validity)->isVisible());
  // Compares the whole list, so an extra package left over from the previous type or country would
  // fail here.
  EXPECT_EQ(list()->dropDown(Filter::validity)->texts(), QStringList{QStringLiteral("7 Days")});
  shot("long-validity-dropdown");
  click(bar()->field(Filter::country)->arrow());
  EXPECT_TRUE(list()->dropDown(Filter::country)->isVisible());
  EXPECT_TRUE(list()->dropDown(Filter::validity)->isVisible());
  // Two lists are open at this point, and a single tap into the third field has to close both of
  // them.
  tapInto(Filter::ispType);
  EXPECT_FALSE(list()->dropDown(Filter::country)->isVisible());
  EXPECT_FALSE(list()->dropDown(Filter::validity)->isVisible());
  // A press on the page background closes the family.
  click(listPage());
  EXPECT_FALSE(list()->dropDown(Filter::ispType)->isVisible());
}

TEST_P(HomeLongProxyPageTest, TheHeaderSortsByEachKeyAndAReloadClearsTheArrows) {
  startOnStaticMode();
  SortableHeader* header = list()->header();
  // Key values count from 1 and the columns array from 0, hence the minus one at each lookup.
  auto& sort = statics().longProxyListSortViewModel;
  click(header->cell(Key::kPing));
  std::vector<int> shown = pings();
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(sort.columns[Key::kPing - 1].ascending());
  // Ascending order changes the lower arrow and leaves the upper one in its normal picture.
  EXPECT_NE(header->cell(Key::kPing)->lowerArrowImage(), QStringLiteral("images/down_nor.png"));
  EXPECT_EQ(header->cell(Key::kPing)->upperArrowImage(), QStringLiteral("images/up_nor.png"));
  click(header->cell(Key::kPing));
  shown = pings();
  // Read backwards, a descending list is ascending; equal pings next to each other are accepted
  // both ways.
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
  EXPECT_TRUE(sort.columns[Key::kPing - 1].descending());
  shot("long-proxy-list-sorted");

  // All four numbers of the IP count, read from the deciphered text.
  scriptStaticList({"100.64.88.12", "9.200.1.1", "100.64.88.7", "100.9.255.255", "10.0.0.1"});
  click(listPage()->refreshButton());
  // The old rows could satisfy listLoaded() before the reload begins; the count of five ties the
  // wait to the scripted list.
  ASSERT_TRUE(waitFor([&] { return listLoaded() && rows() == 5; }));
  EXPECT_FALSE(sort.columns[Key::kPing - 1].descending()) << "a reload clears the arrows";
  EXPECT_EQ(header->cell(Key::kPing)->upperArrowImage(), QStringLiteral("images/up_nor.png"));
  click(header->cell(Key::kProxyIp));
  EXPECT_EQ(shownIps(),
            (std::vector<std::string>{"9.200.1.1", "10.0.0.1", "100.9.255.255", "100.64.88.7", "100.64.88.12"}));
  EXPECT_EQ(cell(0, Column::ip), QStringLiteral("9.200.***.***"));
  click(header->cell(Key::kProxyIp));
  // The second tap reverses the order, which brings the highest address to the front.
  EXPECT_EQ(shownIps().front(), "100.64.88.12");

  // A list of one row keeps its arrows off: the next tap is again ascending.
  scriptStaticList({"100.64.88.3"});
  click(listPage()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return listLoaded() && rows() == 1; }));
  click(header->cell(Key::kCity));
  EXPECT_FALSE(sort.columns[Key::kCity - 1].ascending());
}

TEST_P(HomeLongProxyPageTest, TheNavigationSwitchesPagesLoggingOnlyChangesAndTheFootFollowsThePopup) {
  startOnStaticMode();
  // The left column stays through page switches, so this pointer can be kept. The list page is
  // deleted at each switch and has to be fetched again.
  HomeLongProxyLeftView* left = mode()->leftView();
  EXPECT_EQ(left->versionLabel()->text(), QStringLiteral("V") + QString::fromStdString(home().appVersion()));
  tapInto(Filter::country);
  ASSERT_TRUE(list()->dropDown(Filter::country)->isVisible());
  // The start-up's own event comes first.
  const auto proxyListEvents = logged("StaticProxylist");
  // The entry already shown logs nothing but still closes the pop-ups.
  click(left->entry(0));
  EXPECT_FALSE(search().showLongCountrySearch());
  click(left->entry(1));
  EXPECT_EQ(listPage(), nullptr);
  ASSERT_NE(mode()->usedListPage(), nullptr);
  // The account holds no static IP yet.
  ASSERT_TRUE(waitFor([&] { return !home().isStaticUsedListLoading() && mode()->usedListPage()->emptyPanel()->isVisible(); }));
  shot("long-used-list-empty");
  click(left->entry(0));
  ASSERT_NE(listPage(), nullptr);
  EXPECT_TRUE(waitFor([&] { return logged("Usedlist") == 1 && logged("StaticProxylist") == proxyListEvents + 1; }));
  // The condition is never true, so this simply runs the event loop for the whole time and lets a
  // surplus event arrive before the count is checked again.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(logged("StaticProxylist"), proxyListEvents + 1) << "one event per change";

  // The support box copies the address.
  HomeSupportBox* support = left->supportBox();
  ASSERT_NE(support, nullptr);
  EXPECT_EQ(support->width(), HomeLongProxyLeftView::kSupportBoxWidth);
  click(support->emailButton());
  EXPECT_TRUE(toastShown("复制成功"));
  EXPECT_EQ(QApplication::clipboard()->text(), support->emailButton()->text());
  // The link's text is the build's name of the site, whatever the configuration says.
  const QString siteName = QString::fromStdString(home().servicePages().websiteName);
  ASSERT_FALSE(siteName.isEmpty());
  EXPECT_EQ(support->websiteLink()->text(), siteName);
  click(support->websiteLink());
  EXPECT_EQ(opened_.back().toStdString(), home().configModel().website.value_or(""));
  // Kept aside and put back below, so that the rest of the test runs with the real configuration.
  const ConfigModel configured = home().configModel();
  home().configModel.set(ConfigModel{});
  EXPECT_EQ(support->websiteLink()->text(), siteName) << "a configuration without a web site";
  home().configModel.set(configured);

  // Once the activity pop-up was closed its side picture stands there for the rest of the run.
  auto scenario = sandbox_.api().data().scenario();
  scenario.popup = true;
  setScenario(scenario);
  home().activePopupRequest();
  ASSERT_TRUE(waitFor([&] { return top<ActivityPopupView>() != nullptr; }));
  EXPECT_NE(left->supportBox(), nullptr) << "the support box until the pop-up closes";
  // Closing the pop-up raises popupClosed, and the foot is swapped within the same call, so the
  // checks below need no wait.
  clickOutside();
  ASSERT_TRUE(home().leftNavigationViewModel.popupClosed());
  EXPECT_EQ(left->supportBox(), nullptr);
  ASSERT_NE(left->popupBox(), nullptr);
  EXPECT_EQ(left->popupBox()->image()->address().toStdString(), home().popupModel().left_img.value_or(""));
  EXPECT_EQ(left->popupBox()->websiteLink()->text(), siteName);
  ASSERT_TRUE(waitFor([&] { return left->popupBox()->image()->hasImage(); })) << "the sandbox's side picture";
  QTest::qWait(NetworkImageView::kFadeMs + 100);
  click(left->popupBox()->image());
  EXPECT_EQ(opened_.back().toStdString(), home().popupModel().jump_url.value_or(""));
  // The toast from copying the address would otherwise still lie over the picture taken next.
  ASSERT_TRUE(waitFor([&] { return !overlay().toastShown().has_value(); }, 5000));
  shot("long-popup-side-image");
}

TEST_P(HomeLongProxyPageTest, TheBarAndTheLinksOpenTheirPagesAndAskForTheSignIn) {
  startOnStaticMode();
  const auto opened = opened_.size();
  click(listPage()->tutorialLink());
  click(listPage()->countryCodeLink());
  ASSERT_EQ(opened_.size(), opened + 2);
  // The addresses are recorded in the order of the clicks, so the offset from the earlier count
  // picks out each link's own.
  EXPECT_EQ(opened_[opened].toStdString(), home().servicePages().staticTutorial);
  EXPECT_EQ(opened_[opened + 1].toStdString(), home().servicePages().countryCode);

  click(listPage()->portForwardListButton());
  EXPECT_TRUE(home().showPortForwardList());
  // Lowered by hand because the signed-out part below expects the flag to stay false; the details
  // flag is lowered for the same reason.
  home().showPortForwardList.set(false);
  click(list()->topStrip()->detailsLink());
  EXPECT_TRUE(statics().isShowStaticDetails());
  statics().isShowStaticDetails.set(false);

  // The right click on a row opens its static menu; the hook hands the row over with its place.
  QTableView* table = list()->rows();
  // visualRect answers in viewport coordinates, so the click has to go to the viewport and not to
  // the table.
  const QRect second = table->visualRect(table->model()->index(1, 0));
  QTest::mouseClick(table->viewport(), Qt::RightButton, {}, second.center());
  ASSERT_TRUE(waitFor([&] { return RowContextMenu::current() != nullptr; }));
  shot("long-row-menu");
  RowContextMenu::current()->close();
  int row = -1;
  std::string sn;
  QPoint menuAt;
  // Replaces the page's handler for the rest of the test: the next right click opens no menu and
  // fills these locals before mouseClick returns.
  list()->setRowMenu([&](int r, const LineModel& line, QPoint at, QRect) { row = r, sn = line.sn, menuAt = at; });
  QTest::mouseClick(table->viewport(), Qt::RightButton, {}, second.center());
  EXPECT_EQ(row, 1);
  // Nothing has been sorted in this test, so the row on screen and the index in staticList are the
  // same.
  EXPECT_EQ(sn, statics().staticList()[1].sn);
  const QPoint rowTop = table->viewport()->mapToGlobal(QPoint(0, second.top()));
  // The menu's height on screen comes from the top of the row, not from the pointer, which is at
  // the row's centre here.
  EXPECT_EQ(menuAt.y(), rowTop.y() + TableRowPointer::kMenuBelowRowTop);

  // Signed out: the login dialog instead of the port list or the package details.
  login().isLogin.set(false);
  click(listPage()->portForwardListButton());
  EXPECT_FALSE(home().showPortForwardList());
  EXPECT_NE(alerts().loginPage(), nullptr);
  // Dismisses the login dialog first, so that the next click reaches the strip behind it.
  clickOutside();
  click(list()->topStrip()->detailsLink());
  EXPECT_FALSE(statics().isShowStaticDetails());
}

TEST_P(HomeLongProxyPageTest, ALongLoadShowsTheAnimationOverAnEmptyTableAndTheBandStaysPinned) {
  startOnStaticMode();
  sandbox::ScriptedReply slow;
  // The delay of 1500 ms leaves time to observe the loading state. The empty answer shows that the
  // animation depends on the loading flag and not on the rows, since there are 0 before and after.
  slow.code = 0, slow.data = boost::json::array{}, slow.delay = std::chrono::milliseconds(1500), slow.times = 1;
  sandbox_.api().script("/api/v4/static_list", slow);
  click(listPage()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().isStaticListLoading(); }));
  EXPECT_EQ(rows(), 0) << "the list empties when the load starts";
  EXPECT_TRUE(list()->loading()->isVisible());
  shot("long-proxy-list-loading");
  ASSERT_TRUE(waitFor([&] { return !home().isStaticListLoading(); }));
  EXPECT_FALSE(list()->loading()->isVisible());
  EXPECT_EQ(rows(), 0);

  // In a lower list area the strip scrolls away and the band stays at the top.
  list()->setMaximumHeight(400);
  QApplication::processEvents();
  QScrollBar* scroll = list()->scroller()->verticalScrollBar();
  // The range must exceed the strip's height, or the strip could not leave the view and the
  // pinning would go untested.
  ASSERT_GT(scroll->maximum(), list()->topStrip()->height());
  scroll->setValue(scroll->maximum());
  QApplication::processEvents();
  // Positions are taken relative to the viewport: 0 is its top edge, and a negative value lies
  // above it.
  EXPECT_EQ(list()->pinnedBand()->mapTo(list()->scroller()->viewport(), QPoint(0, 0)).y(), 0);
  EXPECT_LT(list()->topStrip()->mapTo(list()->scroller()->viewport(), QPoint(0, 0)).y(), 0);
}

// Each value is stored as the language by startOnStaticMode, so the six tests run twice, twelve
// runs in all.
INSTANTIATE_TEST_SUITE_P(Locales, HomeLongProxyPageTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app::testing
