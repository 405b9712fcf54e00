// The package details overlay in the window as the executable runs it, signed in against the
// sandbox's static half: the packages with IPs left of every type and country, "Use" pointing
// the static list at one of them and making it the account's active package, the overlay
// staying open on a click beside its panel, and its picture.
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "StaticStock.h"
#include "common/KeyValueFile.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomePage.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/home/view/longProxy/HomeLongRightTopView.h"
#include "pages/home/view/longProxy/HomeStaticIPDetailsView.h"
#include "pages/home/view/longProxy/StaticDetailsTableModel.h"

namespace app::testing {
namespace {

using DetailsColumn = StaticDetailsTableModel::Column;
using Row = std::vector<std::string>;

class HomeStaticIPDetailsViewTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void startOnStaticMode() {
    storeLanguage(GetParam());
    storeSignIn();
    start();
    enterStaticMode();
    ASSERT_TRUE(waitFor([&] {
      return !home().isStaticListLoading() && !search().longValidityController().empty() &&
             statics().staticInfo().lists.has_value();
    }));
  }
  HomeLongProxyViewModel& statics() { return home().longProxyViewModel; }
  HomeSearchViewModel& search() { return home().searchViewModel; }
  HomeLongProxyView* mode() { return dynamic_cast<HomeLongProxyView*>(page().modePanel()); }
  HomeStaticIPDetailsView* overlayView() {
    return dynamic_cast<HomeStaticIPDetailsView*>(page().layer(HomePage::Layer::staticDetails));
  }
  HomeStaticIPDetailsView* openDetails() {
    click(mode()->proxyListPage()->list()->topStrip()->detailsLink());
    return overlayView();
  }
  std::vector<Row> shownRows() {
    std::vector<Row> rows;
    StaticDetailsTableModel* model = overlayView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      Row cells;
      for (int column = 0; column < StaticDetailsTableModel::kColumns; ++column) {
        cells.push_back(model->index(row, column).data().toString().toStdString());
      }
      rows.push_back(cells);
    }
    return rows;
  }
  void clickUse(int row) {
    QTableView* table = overlayView()->rows();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, overlayView()->cellRect(row, DetailsColumn::operate).center());
  }
  const boost::json::value* stored(const char* key) {
    storedFile_ = std::make_unique<KeyValueFile>(profile_.options.stores.fileStore);
    EXPECT_FALSE(storedFile_->open().has_value());
    return storedFile_->value(key);
  }
  std::unique_ptr<KeyValueFile> storedFile_;
};

TEST_P(HomeStaticIPDetailsViewTest, ListsThePackagesWithIpsLeftAndStaysOpenBesideItsPanel) {
  startOnStaticMode();
  HomeStaticIPDetailsView* view = openDetails();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->geometry(), page().rect()) << "over the whole window";
  EXPECT_EQ(view->panel()->size(), HomeStaticIPDetailsView::kPanelSize);
  EXPECT_EQ(view->panel()->geometry().center(), view->rect().center());
  const std::string use = tr("Use");
  // The used-up packages (90 days in the United States, Germany, the local ISPs of Japan) are left out.
  EXPECT_EQ(shownRows(), (std::vector<Row>{
                             {tr("单ISP"), "Japan", "30 Days", "2", use},
                             {tr("单ISP"), "United States", "7 Days", "1", use},
                             {tr("双ISP"), "United States", "30 Days", "3", use},
                             {tr("双ISP"), "United Kingdom", "30 Days", "1", use},
                             {tr("本地主流运营商ISP"), "Brazil", "30 Days", "1", use},
                         }));
  // Equal shares; the last column takes what does not divide.
  EXPECT_NEAR(view->cellRect(0, DetailsColumn::ispType).width(), view->cellRect(0, DetailsColumn::operate).width(),
              StaticDetailsTableModel::kColumns);
  EXPECT_EQ(view->cellRect(0, 0).height(), HomeStaticIPDetailsView::kRowHeight);
  shot("long-static-details");

  // A press on the dimmed area beside the panel leaves it open; the close icon closes it.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, view->height() - 5));
  EXPECT_TRUE(statics().isShowStaticDetails());
  EXPECT_EQ(overlayView(), view);
  click(view->closeIcon());
  EXPECT_FALSE(statics().isShowStaticDetails());
  ASSERT_TRUE(waitFor([&] { return overlayView() == nullptr; }));

  // Every package used up: an empty table.
  for (std::int64_t id : {101, 102, 201, 203, 301}) sandbox_.api().data().staticStock().setPackageBalance(kDemoUser, id, 0);
  statics().getStaticBalanceRequest();
  ASSERT_TRUE(waitFor([&] { return statics().staticInfo().total_balance == 0; }));
  ASSERT_NE(openDetails(), nullptr);
  EXPECT_EQ(overlayView()->model()->rowCount(), 0);

  // Escape closes it, as it closes every dialog.
  pressEscape();
  EXPECT_FALSE(statics().isShowStaticDetails());
  ASSERT_TRUE(waitFor([&] { return overlayView() == nullptr; }));
}

TEST_P(HomeStaticIPDetailsViewTest, UsePointsTheStaticListAtThePackageAndMakesItTheActiveOne) {
  startOnStaticMode();
  const std::string chosenType = search().selectedStaticIpType();
  // From the used list's tab.
  click(mode()->leftView()->entry(1));
  ASSERT_EQ(statics().longLeftNavigationViewModel.currentItem, 2);
  const auto proxyListEvents = logged("StaticProxylist");
  statics().isShowStaticDetails.set(true);
  ASSERT_NE(overlayView(), nullptr);
  ASSERT_EQ(shownRows().at(1).at(DetailsColumn::validity), "7 Days");

  const auto lists = sent("/api/v4/static_list");
  const auto areas = sent("/v3/user/list_static_area");
  const auto choices = sent("/v2/user/set_static");
  clickUse(1);  // the single-ISP package of the United States
  EXPECT_FALSE(statics().isShowStaticDetails());
  EXPECT_EQ(search().staticIpTypeIndex, 1);
  EXPECT_EQ(search().staticIpTypeController(), tr("单ISP"));
  EXPECT_EQ(search().selectedStaticIpType(), chosenType) << "the drop-downs' chosen type stays";
  EXPECT_EQ(search().longCountryController(), "United States");
  EXPECT_EQ(search().longValidityController(), "7 Days");
  EXPECT_EQ(search().longValidityBalance(), 1);
  const auto* typeIndex = stored("static_ip_type_index");
  ASSERT_NE(typeIndex, nullptr);
  EXPECT_EQ(*typeIndex, 1);
  const auto* typeText = stored("static_ip_type");
  ASSERT_NE(typeText, nullptr);
  EXPECT_EQ(typeText->as_string(), tr("单ISP"));

  // A package load of the earlier tab may still arrive after the count was taken: the one
  // "Use" asks for is the single-ISP one among those that follow.
  const auto askedSingleIsp = [&] {
    const auto records = sandbox_.recordsOf("/v3/user/list_static_area");
    return std::any_of(records.begin() + static_cast<std::ptrdiff_t>(areas), records.end(),
                       [](const auto& record) { return record.formValue("isp_type") == "1"; });
  };
  ASSERT_TRUE(waitFor([&] {
    return sent("/api/v4/static_list") > lists && askedSingleIsp() && sent("/v2/user/set_static") > choices &&
           !home().isStaticListLoading();
  }));
  const auto list = sandbox_.recordsOf("/api/v4/static_list").back();
  EXPECT_EQ(list.formValue("isp_type"), "1");
  EXPECT_EQ(list.formValue("country"), "United States");
  EXPECT_EQ(sandbox_.recordsOf("/v2/user/set_static").back().formValue("user_static_id"), "102")
      << "the package on screen is the one the next take spends";
  for (const auto& line : statics().staticList()) {
    EXPECT_EQ(line.isp_type.value_or(0), 1);
    EXPECT_EQ(line.country, "United States");
  }
  EXPECT_EQ(statics().longLeftNavigationViewModel.currentItem, 1) << "the proxy list's tab";
  ASSERT_NE(mode()->proxyListPage(), nullptr);
  EXPECT_TRUE(waitFor([&] { return logged("StaticProxylist") == proxyListEvents + 1; }));
  ASSERT_TRUE(waitFor([&] { return overlayView() == nullptr && !overlay().loadingShown(); }));
  EXPECT_EQ(search().longValidityBalance(), 1) << "set again from the reloaded packages";

  // On the proxy list's tab "Use" stays there and logs nothing.
  statics().isShowStaticDetails.set(true);
  clickUse(2);
  EXPECT_EQ(search().staticIpTypeIndex, 2);
  EXPECT_EQ(statics().longLeftNavigationViewModel.currentItem, 1);
  waitFor([] { return false; }, 200);
  EXPECT_EQ(logged("StaticProxylist"), proxyListEvents + 1);
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeStaticIPDetailsViewTest, ::testing::Values("en", "zh-tw"));

}  // namespace
}  // namespace app::testing
