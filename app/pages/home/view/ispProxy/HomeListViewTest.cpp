// The proxy list as the user works it, against the sandbox service: Search with a chosen place,
// the rows it shows, scrolling to the end for more, the sortable header and right clicks.
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

#include "CryptoUtils.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/LazyLoadScrollView.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "LineJson.h"
#include "pages/home/view/ispProxy/IspViewTestSupport.h"
#include "utils/TestApplication.h"
#include "utils/TestTyping.h"

namespace app::testing {
namespace {

using Level = HomeRightSearchView::Level;

// WidgetApplication comes first among the bases because a QApplication must exist before any
// widget, and window_ is a widget member built right after the bases.
class HomeListViewTest : private WidgetApplication, public HomeControllerFixture {
 protected:
  // The order matters: the language, the sign-in and the local place data are set up before the
  // view is built, so that its texts and fields start from them.
  void SetUp() override {
    ispTranslations().setCurrentLocale("en");
    registry_.put<TranslationMgr>(borrowed(ispTranslations()));
    storeSignIn();
    controller().searchViewModel.getLocalJsonFile();
    list_ = new HomeListView(
        controller(), ispTr, &toaster_,
        nullptr, &window_);
    // The window has no layout, so the list is sized by hand to fill it; the events are then run
    // so that geometry is settled before a test clicks.
    window_.resize(1050, 700);
    list_->resize(1050, 700);
    window_.show();
    QApplication::processEvents();
  }

  boost::json::array catalogueLines(std::size_t n, std::size_t from = 0) {
    boost::json::array lines;
    const auto& all = sandbox_.api().data().catalog().lines();
    for (std::size_t i = from; i < from + n; ++i) {
      lines.push_back(sandbox::lineJson(all[i % all.size()], sandbox_.api().data().cipher(),
                                        sandbox_.api().data().forwardAddress()));
    }
    return lines;
  }
  // Scripts a single reply (times = 1), so a test queues one for each batch it wants to control. A
  // delay keeps the batch on its way long enough to act meanwhile.
  void scriptLines(boost::json::array lines, std::chrono::milliseconds delay = {}) {
    sandbox::ScriptedReply reply;
    reply.code = 0, reply.data = std::move(lines), reply.delay = delay, reply.times = 1;
    sandbox_.api().script("/api/v2/get_line_list", reply);
  }
  // The parameters of the "click_search" events that reached the service.
  QStringList searchEvents() const {
    QStringList params;
    for (const auto& record : sandbox_.recordsOf("/log/operate")) {
      if (record.formValue("operate") == "click_search") params << QString::fromStdString(record.formValue("param"));
    }
    return params;
  }
  // A running total, so tests note it first and compare the difference.
  std::size_t lineRequests() const { return sandbox_.recordsOf("/api/v2/get_line_list").size(); }
  // Waits for the flag and the row count together: the count alone could match while a request
  // still runs, and the flag alone is already down before one starts.
  bool loaded(std::size_t rows) {
    return waitFor([&] { return !controller().isLineListLoading() && controller().lineList().size() == rows; });
  }
  // Loads through the controller and not the Search button, so no toast and no usage event is
  // added. The ASSERTs only leave this helper, not the calling test.
  void firstBatch(std::size_t rows) {
    scriptLines(catalogueLines(rows));
    bool answered = false;
    controller().getLineListRequest(false, HomePageController::kLineBatch, [&](const auto&) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_EQ(controller().lineList().size(), rows);
    QApplication::processEvents();
  }
  void scrollToEnd() {
    QScrollBar* bar = list_->rows()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
  }
  // One notch of the wheel downwards (-120), sent to the viewport because that is where a scroll
  // area gets its wheel events.
  void wheelDown() {
    QWidget* viewport = list_->rows()->viewport();
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  QString shownIp(int row) { return list_->model()->index(row, ProxyListTableModel::ip).data().toString(); }
  // The mask keeps the first two parts of an address, so "203.0.***.***" still gives 203 to
  // compare by.
  int firstNumber(int row) { return shownIp(row).section(QLatin1Char('.'), 0, 0).toInt(); }
  QStringList column(int c) {
    QStringList texts;
    for (int row = 0; row < list_->model()->rowCount(); ++row) texts << list_->model()->index(row, c).data().toString();
    return texts;
  }
  // Finds the row by its text, so tests do not depend on the order of the choices. The view
  // scrolls first, as visualRect is only a clickable place once the row is inside the viewport.
  void chooseRow(Level level, const QString& text) {
    HomeSearchView* dropDown = list_->dropDown(level);
    const int row = static_cast<int>(dropDown->texts().indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    QListView* view = dropDown->listView();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }

  // list_ is a child of window_ and is deleted with it. As a member of the derived class, window_
  // goes before the bases, so the view never outlives the controller it refers to.
  QWidget window_;
  HomeListView* list_ = nullptr;
};

TEST_F(HomeListViewTest, SearchSendsTheChosenPlaceAndShowsTheMatchingLinesMasked) {
  HomeRightSearchView* bar = list_->searchBar();
  QTest::mouseClick(bar->field(Level::country)->edit(), Qt::LeftButton);
  // Typing narrows the country choices before one is clicked; state and city are picked from their
  // opened lists without typing.
  typeText(bar->field(Level::country)->edit(), QStringLiteral("u"));
  chooseRow(Level::country, QStringLiteral("US"));
  QTest::mouseClick(bar->field(Level::state)->edit(), Qt::LeftButton);
  chooseRow(Level::state, QStringLiteral("Ohio"));
  QTest::mouseClick(bar->field(Level::city)->edit(), Qt::LeftButton);
  chooseRow(Level::city, QStringLiteral("Columbus"));

  const auto before = lineRequests();
  QTest::mouseClick(bar->searchButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return toaster_.has("success:ProxyList search success"); }));
  EXPECT_EQ(lineRequests(), before + 1);
  const auto sent = sandbox_.recordsOf("/api/v2/get_line_list").back();
  EXPECT_EQ(sent.formValue("country"), "US");
  EXPECT_EQ(sent.formValue("state"), "Ohio");
  EXPECT_EQ(sent.formValue("city"), "Columbus");
  // The usage event is a request of its own and may arrive after the lines, so it is waited for
  // separately.
  ASSERT_TRUE(waitFor([&] { return searchEvents() == QStringList{"US-Ohio-Columbus"}; })) << searchEvents().join(' ').toStdString();

  ASSERT_GT(list_->model()->rowCount(), 0);
  ASSERT_EQ(list_->model()->rowCount(), static_cast<int>(controller().lineList().size()));
  for (int row = 0; row < list_->model()->rowCount(); ++row) {
    const LineModel& line = controller().lineList()[static_cast<std::size_t>(row)];
    EXPECT_EQ(line.city, "Columbus");
    // The line holds its address encrypted, so the expected mask is built from the decrypted one:
    // its first two parts, then two masked ones.
    const QStringList parts = QString::fromStdString(CryptoUtils::brindleDecrypto(line.ip)).split('.');
    EXPECT_EQ(shownIp(row), parts[0] + "." + parts[1] + ".***.***");
    EXPECT_EQ(list_->model()->index(row, ProxyListTableModel::city).data().toString(), QStringLiteral("Columbus"));
  }

  // A place with no lines: the information toast.
  controller().searchViewModel.cityController.set("Nowhere");
  QTest::mouseClick(bar->searchButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] {
    return toaster_.has("info:Proxy list is empty, please check if the search criteria you enter are correct");
  }));
  EXPECT_EQ(list_->model()->rowCount(), 0);
  EXPECT_TRUE(waitFor([&] { return searchEvents().size() == 2; }));
  EXPECT_EQ(searchEvents().back(), QStringLiteral("US-Ohio-Nowhere"));
}

TEST_F(HomeListViewTest, OnlyTheCountryGivesAllForTheRestOfTheUsageEvent) {
  // Sets the country alone and leaves state and city empty, so each of those becomes "all" in the
  // event.
  controller().searchViewModel.selectCountry("US");
  QTest::mouseClick(list_->searchBar()->searchButton(), Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return searchEvents() == QStringList{"US-all-all"}; })) << searchEvents().join(' ').toStdString();
}

TEST_F(HomeListViewTest, TheEndOfTheListAsksForOneBatchAtATimeAndStopsAtAShortOne) {
  firstBatch(100);
  const auto first = lineRequests();
  // The 300 ms delay leaves the batch on its way while the next three scrolls are made; without it
  // a second request could be a rightful one.
  scriptLines(catalogueLines(100, 100), std::chrono::milliseconds(300));
  scrollToEnd();
  wheelDown();
  scrollToEnd();
  ASSERT_TRUE(waitFor([&] { return lineRequests() == first + 1; }));
  EXPECT_EQ(list_->loader()->loadMoreStatus(), LoadingStatus::LOADING);
  ASSERT_TRUE(loaded(200));
  // Leaves time for a surplus request to show up before the count is checked.
  QTest::qWait(100);
  EXPECT_EQ(lineRequests(), first + 1) << "one batch for all the scrolls while it was on its way";
  EXPECT_EQ(list_->loader()->loadMoreStatus(), LoadingStatus::STABLE);
  EXPECT_GT(list_->rows()->verticalScrollBar()->value(), 0) << "the box keeps its place when rows are added";

  // 40 rows are fewer than a full batch, which marks the end: 100 + 100 + 40 = 240.
  scriptLines(catalogueLines(40, 200));
  scrollToEnd();
  ASSERT_TRUE(loaded(240));
  EXPECT_TRUE(controller().lineListNoMore());
  scrollToEnd();
  wheelDown();
  QTest::qWait(200);
  EXPECT_EQ(lineRequests(), first + 2) << "a short batch was the last";
  EXPECT_EQ(toString(list_->loader()->loadMoreStatus()), QStringLiteral("LoadingStatus.STABLE"));

  // A reload starts the list again, and its end asks again.
  firstBatch(100);
  scriptLines(catalogueLines(100, 100));
  scrollToEnd();
  ASSERT_TRUE(loaded(200));
  // Four requests after the first: the second batch, the short one, the reload and the batch after
  // it.
  EXPECT_EQ(lineRequests(), first + 4);
}

TEST_F(HomeListViewTest, AFailedOrStaleBatchLeavesTheLoaderUsable) {
  firstBatch(100);
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "Service busy", refused.times = 1;
  sandbox_.api().script("/api/v2/get_line_list", refused);
  RequestApi::restartRun();
  // The loader is STABLE before the scroll as well, so the wait below also needs a new request to
  // prove that the refusal has come and gone.
  const auto before = lineRequests();
  scrollToEnd();
  ASSERT_TRUE(waitFor([&] { return list_->loader()->loadMoreStatus() == LoadingStatus::STABLE && lineRequests() > before; }));
  // The refusal also sends the call once more to the second host, which the test has not.
  QTest::qWait(800);
  // A refusal keeps the rows already shown and does not count as the end of the list.
  EXPECT_EQ(controller().lineList().size(), 100u);
  EXPECT_FALSE(controller().lineListNoMore());
  sandbox_.api().clearScripts();
  RequestApi::restartRun();

  // A batch made stale by a reload: dropped, and the loader asks again afterwards.
  scriptLines(catalogueLines(100, 100), std::chrono::milliseconds(500));
  // Setting a scroll bar to the value it already has emits nothing, so it goes back to 0 to make
  // the next jump to the end a real change.
  list_->rows()->verticalScrollBar()->setValue(0);
  scrollToEnd();
  ASSERT_EQ(list_->loader()->loadMoreStatus(), LoadingStatus::LOADING);
  // The reload overtakes the batch still waiting out its 500 ms, and must free the loader without
  // that batch's answer.
  firstBatch(100);
  EXPECT_EQ(list_->loader()->loadMoreStatus(), LoadingStatus::STABLE);
  // Outlasts the 500 ms delay, so the stale answer has had its chance to arrive before the rows
  // are counted.
  QTest::qWait(700);
  EXPECT_EQ(controller().lineList().size(), 100u) << "the stale rows never join the new list";
  scriptLines(catalogueLines(100, 100));
  scrollToEnd();
  EXPECT_TRUE(loaded(200));
}

TEST_F(HomeListViewTest, ABoxThatShowsAllItsRowsAsksForMoreByItself) {
  firstBatch(100);
  const auto before = lineRequests();
  // Scripted before the rows are cut, because the cut itself sets off the request.
  scriptLines(catalogueLines(5, 10));
  // Ten rows of 30 points take 300 of the box's 440, so there is nothing to scroll and the request
  // must come from the view itself. The five added rows are a short batch, which ends the list at
  // 15.
  controller().lineList.update([](auto& rows) { rows.resize(10); });
  ASSERT_TRUE(loaded(15));
  QTest::qWait(200);
  EXPECT_EQ(lineRequests(), before + 1);
  EXPECT_TRUE(controller().lineListNoMore());
}

// The loader alone over a short list: the wheel is the only way to pull past its end.
TEST(LazyLoadScrollViewTest, AWheelTurnedDownAtTheEndAsksOnceUntilTheBatchEnds) {
  testApplication<QApplication>();
  QListView list;
  QStringListModel model(QStringList{"a", "b", "c"});
  list.setModel(&model);
  // Tall enough for the three rows to leave no scroll range, so the list is at its end from the
  // start and no scroll bar movement can ask for more.
  list.resize(200, 300);
  list.show();
  int asked = 0;
  bool nothingMore = false;
  // Both lambdas capture by reference, so changing nothingMore later changes what this same loader
  // does.
  LazyLoadScrollView loader(&list, [&] { ++asked; }, [&] { return nothingMore; });
  const auto wheel = [&](QPoint angle) {
    QWheelEvent event(QPointF(20, 20), list.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &event);
  };
  wheel({0, 120});
  wheel({-120, 0});
  EXPECT_EQ(asked, 0) << "up or sideways is not past the end";
  wheel({0, -120});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(loader.loadMoreStatus(), LoadingStatus::LOADING);
  wheel({0, -120});
  EXPECT_EQ(asked, 1) << "nothing more while a batch is on its way";
  // Ending the batch is what lets the loader ask again; the wheel turn after it counts as the
  // second request.
  loader.batchEnded();
  wheel({0, -120});
  EXPECT_EQ(asked, 2);
  loader.batchEnded();
  nothingMore = true;
  wheel({0, -120});
  EXPECT_EQ(asked, 2) << "nothing asked once the list is whole";
  EXPECT_EQ(toString(LoadingStatus::LOADING), QStringLiteral("LoadingStatus.LOADING"));
}

TEST_F(HomeListViewTest, HeaderClicksSortUpThenDownAndAnotherColumnStartsAgain) {
  firstBatch(100);
  SortableHeader* header = list_->header();
  QTest::mouseClick(header->cell(1), Qt::LeftButton);
  // Only the first part of the address is visible to compare, so neighbours may be equal. Header
  // cells count from 1 here, and cell 1 sorts by address.
  for (int row = 1; row < list_->model()->rowCount(); ++row) ASSERT_LE(firstNumber(row - 1), firstNumber(row)) << row;
  EXPECT_EQ(header->cell(1)->lowerArrowImage(), QStringLiteral("images/down_gray.png"));
  EXPECT_EQ(header->cell(1)->upperArrowImage(), QStringLiteral("images/up_nor.png"));

  QTest::mouseClick(header->cell(1), Qt::LeftButton);
  for (int row = 1; row < list_->model()->rowCount(); ++row) ASSERT_GE(firstNumber(row - 1), firstNumber(row)) << row;
  EXPECT_EQ(header->cell(1)->lowerArrowImage(), QStringLiteral("images/down_nor.png"));
  EXPECT_EQ(header->cell(1)->upperArrowImage(), QStringLiteral("images/up_gray.png"));

  // A new column starts ascending again and returns the arrows of the old one to neutral.
  QTest::mouseClick(header->cell(2), Qt::LeftButton);
  const QStringList pings = column(ProxyListTableModel::ping);
  for (int row = 1; row < pings.size(); ++row) ASSERT_LE(pings[row - 1].toInt(), pings[row].toInt());
  EXPECT_EQ(header->cell(1)->lowerArrowImage(), QStringLiteral("images/down_nor.png"));
  EXPECT_EQ(header->cell(1)->upperArrowImage(), QStringLiteral("images/up_nor.png"));
  EXPECT_EQ(header->cell(2)->lowerArrowImage(), QStringLiteral("images/down_gray.png"));
  // The enter event is made by hand, as the test moves no real pointer. Under the pointer the
  // sorted column's arrow turns from grey to blue.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(header->cell(2), &enter);
  EXPECT_EQ(header->cell(2)->lowerArrowImage(), QStringLiteral("images/down_blue.png"));

  // A reload shows the server's order with neutral arrows.
  firstBatch(100);
  EXPECT_EQ(header->cell(2)->lowerArrowImage(), QStringLiteral("images/down_nor.png"));
  // The first row is the first catalogue line again, so the reload has not kept the earlier sort
  // by ping.
  EXPECT_EQ(shownIp(0), ProxyListTableModel::maskedIp(CryptoUtils::brindleDecrypto(
                            catalogueLines(1)[0].as_object().at("ip").as_string().c_str())));
}

TEST_F(HomeListViewTest, ARightClickHandsTheRowAndItsMenuPointAndClosesThePopUps) {
  firstBatch(100);
  // Opens a pop-up first, so that the right click has something to close.
  controller().showCountrySearchView();
  QWidget* viewport = list_->rows()->viewport();
  // Taken from the table's own row position, 10 points into row 3, so the click follows the
  // layout.
  const QPoint inRow3(300, list_->rows()->rowViewportPosition(3) + 10);
  QTest::mouseClick(viewport, Qt::RightButton, {}, inRow3);
  EXPECT_FALSE(controller().searchViewModel.showCountrySearch()) << "without a menu the pop-ups still close";

  int row = -1;
  QPoint menuAt;
  std::string sn;
  list_->setRowMenu([&](int r, const LineModel& line, QPoint at, QRect) { row = r, menuAt = at, sn = line.sn; });
  QTest::mouseClick(viewport, Qt::RightButton, {}, inRow3);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(sn, controller().lineList()[3].sn);
  const QPoint rowTop = viewport->mapToGlobal(QPoint(0, list_->rows()->rowViewportPosition(3)));
  const int pointerX = viewport->mapTo(viewport->window(), inRow3).x();
  // The menu opens 30 points below the row's top, which is one row height, and 220 left of the
  // pointer: a click 300 from the window's left edge puts it 80 to the right of the row's left
  // edge.
  EXPECT_EQ(menuAt, rowTop + QPoint(pointerX - 220, 30));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, inRow3);
  EXPECT_EQ(row, 3) << "a plain tap opens nothing";
}

TEST_F(HomeListViewTest, RowsAreTintedEveryOtherAndTheLoadingAnimationFollowsTheFlag) {
  EXPECT_EQ(HomeListCell::background(0, false), QColor(Qt::white));
  EXPECT_EQ(HomeListCell::background(1, false), QColor(HomeListCell::kTint));
  EXPECT_EQ(HomeListCell::background(2, false), QColor(Qt::white));
  // Row 2 is even and would be white, so the pointer's tint wins over the alternation.
  EXPECT_EQ(HomeListCell::background(2, true), QColor(HomeListCell::kHoverTint));
  struct Case {
    // Only a four-part address is masked; "localhost" and "10.1" come back as they are.
    const char* ip;
    const char* shown;
  } cases[] = {{"10.1.2.3", "10.1.***.***"}, {"203.0.113.7", "203.0.***.***"}, {"localhost", "localhost"}, {"10.1", "10.1"}};
  for (const auto& c : cases) EXPECT_EQ(ProxyListTableModel::maskedIp(c.ip), QString::fromLatin1(c.shown)) << c.ip;

  // The flag is set by hand with no events run in between, so the view must react within the call.
  controller().isLineListLoading.set(true);
  EXPECT_TRUE(list_->loading()->isVisible());
  EXPECT_EQ(list_->loading()->y(), HomeListView::kLoadingTop);
  EXPECT_EQ(list_->loading()->x(), (list_->width() - LoadingAnimation::kSize) / 2);
  controller().isLineListLoading.set(false);
  EXPECT_FALSE(list_->loading()->isVisible());
}

}  // namespace
}  // namespace app::testing
