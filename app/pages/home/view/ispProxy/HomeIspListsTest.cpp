// The today list, the favourites and the port-forward list in the window as the executable
// runs it, signed in against the sandbox with the engine in-process: what each row shows, the
// searches, the batch delete, remark saves and their failures, freeing and copying ports, and
// the pictures of each screen.
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTcpSocket>
#include <QTest>
#include <QWindow>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <functional>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/alert/DeleteTodayListAlert.h"
#include "pages/home/view/ispProxy/CellToolTip.h"
#include "pages/home/view/ispProxy/FavoriteListTableModel.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomePortForwardListView.h"
#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/ListSearchBar.h"
#include "pages/home/view/ispProxy/PortForwardTableModel.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/ispProxy/TodayListTableModel.h"

namespace app::testing {
namespace {

using Column = TodayListTableModel::Column;
constexpr const char* kAccent = "#0d86ff";
constexpr const char* kNormal = "#43556b";
constexpr const char* kRed = "#f5483b";
constexpr const char* kDark = "#333333";

struct Taken {
  std::int64_t ageSeconds = 60;
  std::string cate = "isp";
  bool online = true;
  // The catalogue line's own names unless given (a case names only the first few).
  std::string state{}, city{}, isp{}, country{};
};

class HomeIspListsTest : public HomeWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // The sandbox's today list of the demo account: one catalogue line per entry.
  std::vector<std::string> putToday(const std::vector<Taken>& entries, std::size_t from = 0) {
    const auto& lines = sandbox_.api().data().catalog().lines();
    const auto now = QDateTime::currentSecsSinceEpoch();
    std::vector<std::string> ips;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      sandbox::SandboxLine line = lines[(from + i * 97) % lines.size()];
      line.online = entries[i].online;
      if (!entries[i].state.empty()) line.state = entries[i].state;
      if (!entries[i].city.empty()) line.city = entries[i].city;
      if (!entries[i].isp.empty()) line.isp = entries[i].isp;
      if (!entries[i].country.empty()) line.country = entries[i].country;
      sandbox_.api().data().putToday(kDemoUser, {line, std::to_string(now - entries[i].ageSeconds), "", entries[i].cate});
      ips.push_back(line.ip);
    }
    return ips;
  }
  void startSignedIn() {
    storeLanguage(GetParam());
    storeSignIn();
    start();
    ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
    home().showImportantNotice.set(false);
    QApplication::setActiveWindow(&window());
  }
  void openToday(std::size_t rows) {
    home().clickLeftButton(2);
    ASSERT_NE(todayPanel(), nullptr);
    ASSERT_TRUE(waitFor([&] { return home().todayList().size() == rows && !home().isTodayListLoading(); }));
  }
  // Every row of today's list becomes a favourite; then the favourites page, loaded.
  void favouriteTodayAndOpenFavourites(std::size_t rows) {
    openToday(rows);
    for (const auto& row : home().todayList()) {
      std::optional<bool> done;
      home().collectRequest(1, row.ip, [&](const auto&) { done = true; });
      ASSERT_TRUE(waitFor([&] { return done.has_value() && !overlay().loadingShown(); }));
    }
    home().clickLeftButton(4);
    ASSERT_NE(favoritePanel(), nullptr);
    click(favoritePanel()->refreshButton());
    ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == rows && !home().isFavoriteListLoading(); }));
  }
  HomeIspProxyView* ispPage() { return dynamic_cast<HomeIspProxyView*>(page().modePanel()); }
  HomeRightTodayListView* todayPanel() { return dynamic_cast<HomeRightTodayListView*>(ispPage()->panel()); }
  HomeRightFavoriteListView* favoritePanel() { return dynamic_cast<HomeRightFavoriteListView*>(ispPage()->panel()); }

  int todayRowOf(const std::string& plainIp) {
    for (int row = 0; row < todayPanel()->model()->rowCount(); ++row) {
      if (todayPanel()->model()->plainIp(row) == plainIp) return row;
    }
    ADD_FAILURE() << plainIp << " is not shown";
    return 0;
  }
  QVariant todayCell(int row, int column, int role = Qt::DisplayRole) {
    return todayPanel()->model()->index(row, column).data(role);
  }
  std::string colourOf(int row, int column) {
    return todayCell(row, column, Qt::ForegroundRole).value<QColor>().name().toStdString();
  }
  QPoint inCell(QTableView* rows, int row, int column, int fromLeft) {
    const QRect cell = rows->visualRect(rows->model()->index(row, column));
    return {cell.left() + fromLeft, cell.center().y()};
  }
  void press(QTableView* rows, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(rows->viewport(), button, Qt::NoModifier, at);
  }
  std::vector<std::string> shownTodayIps() {
    std::vector<std::string> ips;
    for (const auto& row : home().todayList()) ips.push_back(decipheredOrEmpty(row.ip));
    return ips;
  }
  // Types into a remark field and gives the focus to the search box, as a click elsewhere does.
  void typeRemarkAndLeave(int row, const QString& text) {
    QLineEdit* field = favoritePanel()->remarkField(row);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, text);
    }
    favoritePanel()->searchBar()->box()->setFocus();
    QApplication::processEvents();
  }
  // Signed in on the favourites page with three rows, and no notice card: the clicks land
  // where the screen puts them, and the card stands there.
  void openThreeFavouritesToClickOn() {
    putToday({{60}, {60}, {60}});
    sandbox::ScriptedReply noNotices;
    noNotices.code = 0;
    noNotices.data = boost::json::object{{"msg", boost::json::array{}}, {"notice", boost::json::array{}}};
    sandbox_.api().script("/v2/msg/notice_list", noNotices);
    storeLanguage(GetParam());
    storeSignIn();
    start();
    QApplication::setActiveWindow(&window());
    favouriteTodayAndOpenFavourites(3);
    QApplication::processEvents();
  }
  // A left click at that place of the widget, taken by whatever the screen shows there.
  void clickOnScreenAt(QWidget* widget, const QPoint& at) {
    ASSERT_TRUE(waitFor([&] { return !overlay().isVisible(); }));
    QWindow* handle = widget->window()->windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(widget->mapToGlobal(at)));
  }
  // The favourites page as the user opens it from the left navigation.
  void openFavouritesByTheNavigation() {
    clickOnScreen(ispPage()->leftView()->entry(2));
    ASSERT_NE(favoritePanel(), nullptr);
    QApplication::processEvents();
  }
};

TEST(TodayListTableModelTest, ExtractionTimesAreTwoDigitMonthDayAndTwentyFourHourTime) {
  const auto at = [](int month, int day, int hour, int minute, int second) {
    return std::to_string(QDateTime(QDate(2026, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
  };
  EXPECT_EQ(TodayListTableModel::extractionTime(at(12, 31, 23, 59, 7)), "12-31 23:59:07");
  EXPECT_EQ(TodayListTableModel::extractionTime(at(1, 2, 3, 4, 5)), "01-02 03:04:05");
  for (const char* unreadable : {"", "abc", "12x", "-"}) {
    EXPECT_EQ(TodayListTableModel::extractionTime(unreadable), "") << unreadable;
  }
}

TEST_P(HomeIspListsTest, TodayRowsShowTheirStateCopyTheIpAndRefuseTheMenuOfAnOfflineLine) {
  const auto ips = putToday({{60}, {7 * 3600}, {120, "api"}, {300, "isp", false}});
  startSignedIn();
  const std::string boundPort = home().portForwardList().front().port;
  home().portForwards().bind({2, boundPort, ips[0], "1700000000", "Austin", {}, {}, {}, {}});
  openToday(4);
  const int bound = todayRowOf(ips[0]), expired = todayRowOf(ips[1]), api = todayRowOf(ips[2]),
            offline = todayRowOf(ips[3]);

  struct Row {
    int row;
    std::string colour, usable, usableColour, online, tail;
  };
  const Row expected[] = {
      {bound, kAccent, "True", kDark, tr("Online"), "(" + boundPort + ")"},
      {expired, kNormal, "False", kRed, tr("Online"), ""},
      {api, kNormal, "True", kDark, tr("Online"), "API "},
      {offline, kRed, "False", kRed, tr("offline"), ""},
  };
  for (const Row& e : expected) {
    SCOPED_TRACE(todayPanel()->model()->plainIp(e.row));
    EXPECT_EQ(todayCell(e.row, Column::ip).toString().toStdString(), todayPanel()->model()->plainIp(e.row));
    EXPECT_EQ(todayCell(e.row, Column::ip, HomeListCell::kTailRole).toString().toStdString(), e.tail);
    for (int column : {Column::ip, Column::country, Column::isp, Column::extractTime, Column::online}) {
      EXPECT_EQ(colourOf(e.row, column), e.colour) << column;
    }
    EXPECT_EQ(todayCell(e.row, Column::usable).toString().toStdString(), e.usable);
    EXPECT_EQ(colourOf(e.row, Column::usable), e.usableColour);
    EXPECT_EQ(todayCell(e.row, Column::online).toString().toStdString(), e.online);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(todayCell(e.row, Column::extractTime).toString())
                    .hasMatch());
  }
  shot("today-list");

  // The port freed: the row goes back to the normal colour and loses the port.
  home().portForwards().free(boundPort);
  EXPECT_EQ(colourOf(bound, Column::ip), kNormal);
  EXPECT_EQ(todayCell(bound, Column::ip, HomeListCell::kTailRole).toString(), "");

  // A click on the IP copies the plain address; elsewhere in the row nothing.
  QTableView* rows = todayPanel()->rows();
  QApplication::clipboard()->setText(QStringLiteral("before"));
  press(rows, Qt::LeftButton, inCell(rows, expired, Column::ping, 20));
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  press(rows, Qt::LeftButton, inCell(rows, expired, Column::ip, HomeListCell::kTextInset + 4));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ips[1]);
  EXPECT_TRUE(toastShown("复制成功"));

  // The menu hook: never for an offline row, which says why instead.
  std::vector<int> menuRows;
  QPoint menuAt;
  todayPanel()->setRowMenu([&](int row, const TodayListModel&, QPoint at) { menuRows.push_back(row), menuAt = at; });
  press(rows, Qt::RightButton, inCell(rows, offline, Column::city, 10));
  EXPECT_TRUE(toastShown("Line expired"));
  EXPECT_TRUE(menuRows.empty());
  const QPoint pointer = inCell(rows, api, Column::city, 10);
  press(rows, Qt::RightButton, pointer);
  ASSERT_EQ(menuRows, std::vector<int>{api});
  const QPoint rowTop = rows->viewport()->mapToGlobal(QPoint(0, rows->rowViewportPosition(api)));
  EXPECT_EQ(menuAt, rowTop + QPoint(rows->viewport()->mapTo(&window(), pointer).x() - 220, 30));
}

TEST_P(HomeIspListsTest, TodaySearchMatchesIpOrCountryInAnyCaseWithinTheChosenType) {
  // The last row names its country in full, beside its code.
  const auto ips = putToday({{60}, {60, "api"}, {60}, {60, "api"}, {60}, {60, "isp", true, "", "", "", "Testland"}});
  startSignedIn();
  openToday(6);
  // A keyword from the first row's country, typed in mixed case.
  const std::string country = home().todayList().front().country;
  ASSERT_GE(country.size(), 2u);
  QString keyword = QString::fromStdString(country.substr(0, 2));
  keyword[0] = keyword[0].isUpper() ? keyword[0].toLower() : keyword[0].toUpper();
  const auto matching = [&](bool apiOnly) {
    std::vector<std::string> expected;
    for (const auto& row : home().allTodayList) {
      const QString ip = QString::fromStdString(decipheredOrEmpty(row.ip));
      const bool hit = ip.contains(keyword, Qt::CaseInsensitive) ||
                       QString::fromStdString(row.country).contains(keyword, Qt::CaseInsensitive) ||
                       QString::fromStdString(row.code).contains(keyword, Qt::CaseInsensitive);
      if (hit && (!apiOnly || row.cate == "api")) expected.push_back(ip.toStdString());
    }
    return expected;
  };

  ListSearchBar* bar = todayPanel()->searchBar();
  QTest::keyClicks(bar->box(), keyword);
  EXPECT_EQ(home().todayList().size(), 6u) << "typing alone does not search";
  EXPECT_TRUE(bar->clearIcon()->isVisible());
  QTest::keyClick(bar->box(), Qt::Key_Return);
  EXPECT_EQ(shownTodayIps(), matching(false));

  // The type drop-down: choosing applies at the next search.
  click(bar->typeField()->edit());
  ASSERT_TRUE(home().searchViewModel.showTodayTypeSearch());
  HomeSearchView* types = todayPanel()->typeDropDown();
  ASSERT_TRUE(types->isVisible());
  EXPECT_EQ(types->texts(), (QStringList{QString::fromStdString(tr("All")), QString::fromStdString(tr("IP extracted from API")),
                                         QString::fromStdString(tr("IP extracted from port proxy"))}));
  QListView* list = types->listView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_FALSE(home().searchViewModel.showTodayTypeSearch());
  EXPECT_EQ(bar->typeField()->edit()->text().toStdString(), tr("IP extracted from API"));
  EXPECT_EQ(shownTodayIps(), matching(false)) << "no search yet";
  click(bar->searchButton());
  EXPECT_EQ(shownTodayIps(), matching(true));
  shot("today-search");

  // The clear icon empties the box and searches: every API row.
  click(bar->clearIcon());
  EXPECT_EQ(bar->box()->text(), "");
  EXPECT_FALSE(bar->clearIcon()->isVisible());
  EXPECT_EQ(shownTodayIps(), (std::vector<std::string>{ips[1], ips[3]}));

  // The box offers the country code: the row that names its country in full is found by it.
  click(bar->typeField()->edit());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  std::string code;
  for (const auto& row : home().allTodayList) {
    if (decipheredOrEmpty(row.ip) == ips[5]) code = row.code;
  }
  ASSERT_FALSE(code.empty());
  keyword = QString::fromStdString(code).toLower();
  QTest::keyClicks(bar->box(), keyword);
  QTest::keyClick(bar->box(), Qt::Key_Return);
  EXPECT_EQ(shownTodayIps(), matching(false));
  const auto shown = shownTodayIps();
  EXPECT_NE(std::find(shown.begin(), shown.end(), ips[5]), shown.end()) << "found by " << code;
}

// The type field tells the filter in effect. Chosen and searched, it shows its type whole;
// Refresh shows every row again, of each type, and the field says so: the next search then
// applies the type the field shows.
TEST_P(HomeIspListsTest, TheTypeFieldShowsTheTypeInEffectAlsoAfterARefresh) {
  putToday({{60}, {60, "api"}, {60}, {60, "api"}});
  startSignedIn();
  favouriteTodayAndOpenFavourites(4);
  HomeSearchViewModel& filter = home().searchViewModel;
  const struct {
    const char* page;
    std::function<void()> open;
    std::function<ListSearchBar*()> bar;
    std::function<HomeSearchView*()> types;
    std::function<QPushButton*()> refresh;
    std::function<std::size_t()> shown;
    std::function<bool()> loading;
    const int& typeIndex;
  } pages[] = {
      {"today", [&] { openToday(4); }, [&] { return todayPanel()->searchBar(); },
       [&] { return todayPanel()->typeDropDown(); }, [&] { return todayPanel()->refreshButton(); },
       [&] { return home().todayList().size(); }, [&] { return home().isTodayListLoading(); }, filter.todayTypeIndex},
      {"favourites", [&] { home().clickLeftButton(4); }, [&] { return favoritePanel()->searchBar(); },
       [&] { return favoritePanel()->typeDropDown(); }, [&] { return favoritePanel()->refreshButton(); },
       [&] { return home().favoriteList().size(); }, [&] { return home().isFavoriteListLoading(); },
       filter.favoriteTypeIndex},
  };
  const QString portProxy = QString::fromStdString(tr("IP extracted from port proxy"));
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    p.open();
    ListSearchBar* bar = p.bar();
    ASSERT_NE(bar, nullptr);
    QLineEdit* type = bar->typeField()->edit();
    click(type);
    QListView* list = p.types()->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    click(bar->searchButton());
    EXPECT_EQ(type->text(), portProxy);
    EXPECT_LE(type->fontMetrics().horizontalAdvance(portProxy), lineEditTextRoom(type)) << "whole in its field";
    EXPECT_EQ(p.typeIndex, 2);

    click(p.refresh());
    ASSERT_TRUE(waitFor([&] { return p.shown() == 4 && !p.loading(); })) << p.shown();
    EXPECT_EQ(type->text().toStdString(), tr("All")) << "every row shows, of each type";
    EXPECT_EQ(p.typeIndex, 0);
    click(bar->searchButton());
    EXPECT_EQ(p.shown(), 4u) << "the next search applies the type the field shows";
  }
}

TEST_P(HomeIspListsTest, BatchModeDeletesTheMarkedRowsInOneRequestAfterTheConfirmation) {
  const auto ips = putToday({{60}, {90}, {120}, {150}});
  startSignedIn();
  openToday(4);
  HomeRightTodayListView* today = todayPanel();
  EXPECT_FALSE(today->checkAllMark()->isVisible());

  // Every row usable: nothing expired to delete.
  click(today->batchButton());
  ASSERT_TRUE(home().isBatchManagement());
  EXPECT_TRUE(today->checkAllMark()->isVisible());
  EXPECT_TRUE(today->deleteButton()->isVisible());
  EXPECT_FALSE(today->batchButton()->isVisible());
  click(today->deleteExpiredButton());
  auto* message = top<DeleteTodayListAlert>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->messageLabel()->text().toStdString(), tr("No expired IPs"));
  click(message->okButton());
  click(today->deleteButton());
  message = top<DeleteTodayListAlert>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->messageLabel()->text().toStdString(), tr("Please select the IP that needs to be deleted"));
  shot("today-delete-nothing");
  click(message->okButton());

  // Check-all after a search marks only the shown row.
  home().todayListSearchController.set(ips[3]);
  home().searchTodayList();
  ASSERT_EQ(home().todayList().size(), 1u);
  QTest::mouseClick(today->checkAllMark(), Qt::LeftButton);
  EXPECT_TRUE(home().isTodayListCheckAll());
  EXPECT_TRUE(home().todayList().front().isChecked);
  EXPECT_TRUE(std::none_of(home().allTodayList.begin(), home().allTodayList.end(),
                           [](const auto& row) { return row.isChecked; }));
  EXPECT_FALSE(home().todayListSortViewModel.columns[0].ascending()) << "the mark is no sort";
  click(today->searchBar()->clearIcon());
  ASSERT_EQ(home().todayList().size(), 4u);

  // Three marks by their boxes, then Delete.
  QTableView* rows = today->rows();
  std::vector<std::string> marked;
  for (int row : {0, 1, 2}) {
    const QRect mark = HomeListCell::markRect(rows->visualRect(rows->model()->index(row, Column::ip)));
    press(rows, Qt::LeftButton, mark.center());
    marked.push_back(today->model()->plainIp(row));
  }
  EXPECT_EQ(QApplication::clipboard()->text().toStdString() == marked[0], false) << "a mark is no copy";
  for (int row : {0, 1, 2}) EXPECT_TRUE(home().todayList()[static_cast<std::size_t>(row)].isChecked);
  EXPECT_FALSE(home().isTodayListCheckAll());
  shot("today-batch");
  click(today->deleteButton());
  auto* confirmation = top<DeleteTodayListAlert>();
  ASSERT_NE(confirmation, nullptr);
  const std::string comma = locale_ == "zh-tw" ? "、" : ", ";
  EXPECT_EQ(confirmation->ipsLabel()->text().toStdString(), marked[0] + comma + marked[1] + comma + marked[2]);
  EXPECT_EQ(confirmation->countLabel()->text().toStdString(), tr("total") + " 3 " + tr("IPs?"));
  shot("today-delete-confirm");
  EXPECT_EQ(sent("/api/del_tl_ip"), 0u);
  click(confirmation->okButton());
  ASSERT_TRUE(waitFor([&] { return home().todayList().size() == 1 && !home().isTodayListLoading(); }));
  const auto deletes = sandbox_.recordsOf("/api/del_tl_ip");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].formValue("ip"), marked[0] + "," + marked[1] + "," + marked[2]);
  EXPECT_EQ(shownTodayIps(), (std::vector<std::string>{today->model()->plainIp(0)}));

  click(today->returnButton());
  EXPECT_FALSE(home().isBatchManagement());
  EXPECT_FALSE(today->checkAllMark()->isVisible());
}

TEST_P(HomeIspListsTest, ARemarkIsSavedOnLeavingItsFieldAndAFailureKeepsTheTypedText) {
  putToday({{60}, {60}, {60, "isp", false}});
  startSignedIn();
  favouriteTodayAndOpenFavourites(3);
  for (const auto& row : home().favoriteList()) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(QString::fromStdString(row.ip)).hasMatch())
        << "a favourite's IP is plain: " << row.ip;
  }
  FavoriteListTableModel* model = favoritePanel()->model();
  const auto colour = [&](int row) {
    return model->index(row, FavoriteListTableModel::ip).data(Qt::ForegroundRole).value<QColor>().name().toStdString();
  };
  const int offline = model->isOnline(0) ? (model->isOnline(1) ? 2 : 1) : 0;
  EXPECT_EQ(colour(offline), kRed);
  EXPECT_EQ(model->index(offline, FavoriteListTableModel::online).data().toString().toStdString(), tr("offline"));
  const int first = offline == 0 ? 1 : 0;
  const std::string ip = model->row(first).ip;
  home().portForwards().bind({3, home().portForwardList().front().port, ip, "1700000000", "Austin", {}, {}, {}, {}});
  EXPECT_EQ(colour(first), kAccent);
  EXPECT_EQ(model->index(first, FavoriteListTableModel::ip).data(HomeListCell::kTailRole).toString().toStdString(),
            "(" + home().portForwardList().front().port + ")");

  // Typed and left: sent once with the IP enciphered, then shown and found by a search.
  typeRemarkAndLeave(first, QStringLiteral("office line"));
  ASSERT_TRUE(waitFor([&] { return sent("/api/collect_remark") == 1; }));
  const auto saved = sandbox_.recordsOf("/api/collect_remark")[0];
  EXPECT_EQ(CryptoUtils::brindleDecrypto(saved.formValue("ip")), ip);
  EXPECT_EQ(saved.formValue("remark"), "office line");
  ASSERT_TRUE(waitFor([&] { return model->row(first).remark == "office line"; }));
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "office line");

  // Left unchanged or emptied: nothing goes, and the stored remark comes back.
  typeRemarkAndLeave(first, QStringLiteral("office line"));
  typeRemarkAndLeave(first, QString());
  waitFor([] { return false; }, 300);
  EXPECT_EQ(sent("/api/collect_remark"), 1u);
  home().favoriteList.set(home().favoriteList());
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "office line");

  // The service refuses: its message shows, the field keeps what was typed, the row its remark.
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "Remark refused", refused.times = 1;
  sandbox_.api().script("/api/collect_remark", refused);
  typeRemarkAndLeave(first, QStringLiteral("typed but refused"));
  EXPECT_TRUE(toastShown("Remark refused"));
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "typed but refused");
  EXPECT_EQ(model->row(first).remark, "office line");
  home().favoriteList.set(home().favoriteList());
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "typed but refused") << "a redraw keeps the unsaved text";

  // Entered and left unchanged while its save is on its way, which then fails: the text is
  // still the field's, through a redraw, and leaving it again saves it.
  sandbox::ScriptedReply lateRefusal;
  lateRefusal.code = 1, lateRefusal.msg = "Remark refused late", lateRefusal.times = 1;
  lateRefusal.delay = std::chrono::milliseconds(600);
  sandbox_.api().script("/api/collect_remark", lateRefusal);
  const auto beforeLate = sent("/api/collect_remark");
  typeRemarkAndLeave(first, QStringLiteral("on its way"));
  QTest::mouseClick(favoritePanel()->remarkField(first), Qt::LeftButton);
  favoritePanel()->remarkField(first)->setFocus();
  favoritePanel()->searchBar()->box()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(toastShown("Remark refused late"));
  EXPECT_EQ(sent("/api/collect_remark"), beforeLate + 1) << "the text on its way is not sent twice";
  EXPECT_EQ(model->row(first).remark, "office line");
  home().favoriteList.set(home().favoriteList());
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "on its way") << "a failed save keeps the typed text";
  typeRemarkAndLeave(first, QStringLiteral("on its way"));
  ASSERT_TRUE(waitFor([&] { return model->row(first).remark == "on its way"; }));
  EXPECT_EQ(sent("/api/collect_remark"), beforeLate + 2);

  // Two saves whose replies cross: the newer one stays.
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(800), slow.times = 1;
  sandbox_.api().script("/api/collect_remark", slow);
  const auto before = sent("/api/collect_remark");
  typeRemarkAndLeave(first, QStringLiteral("older"));
  typeRemarkAndLeave(first, QStringLiteral("newer"));
  ASSERT_TRUE(waitFor([&] { return sent("/api/collect_remark") == before + 2; }));
  waitFor([] { return false; }, 1200);
  EXPECT_EQ(model->row(first).remark, "newer");
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "newer");

  // The remark icon shows the stored remark whole, not the field's unsaved text.
  QLineEdit* field = favoritePanel()->remarkField(first);
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, " draft");
  QTest::mouseClick(favoritePanel()->remarkIcon(first), Qt::LeftButton);
  ASSERT_NE(favoritePanel()->remarkBubble(), nullptr);
  EXPECT_EQ(favoritePanel()->remarkBubble()->text()->text(), "newer");
  EXPECT_EQ(favoritePanel()->remarkField(first)->text(), "newer draft") << "the typed text stays to be saved";

  // The service keeps it: a reload brings it back, and a search for part of it finds the row.
  typeRemarkAndLeave(offline, QStringLiteral("Backup US"));
  ASSERT_TRUE(waitFor([&] { return model->row(offline).remark == "Backup US"; }));
  click(favoritePanel()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == 3 && !home().isFavoriteListLoading(); }));
  home().favoriteListSearchController.set("backup");
  home().searchFavoriteList();
  ASSERT_EQ(home().favoriteList().size(), 1u);
  EXPECT_EQ(home().favoriteList().front().remark, "Backup US");
  home().favoriteListSearchController.set("");
  home().searchFavoriteList();
  shot("favorite-list");

  // Typed, then left by going to the today list; the save fails after the page went: the
  // favourites page shows the typed text again, and the stored remark is as it was.
  const auto rowOf = [&](const std::string& favourite) {
    for (int row = 0; row < favoritePanel()->model()->rowCount(); ++row) {
      if (favoritePanel()->model()->row(row).ip == favourite) return row;
    }
    ADD_FAILURE() << favourite << " is not shown";
    return 0;
  };
  const std::string stored = favoritePanel()->model()->row(rowOf(ip)).remark;
  sandbox::ScriptedReply refusedAfterLeaving;
  refusedAfterLeaving.code = 1, refusedAfterLeaving.msg = "Remark refused after leaving", refusedAfterLeaving.times = 1;
  refusedAfterLeaving.delay = std::chrono::milliseconds(300);
  sandbox_.api().script("/api/collect_remark", refusedAfterLeaving);
  QLineEdit* leaving = favoritePanel()->remarkField(rowOf(ip));
  QTest::mouseClick(leaving, Qt::LeftButton);
  leaving->setFocus();
  leaving->selectAll();
  QTest::keyClicks(leaving, QStringLiteral("typed as the page went"));
  home().clickLeftButton(2);
  ASSERT_EQ(favoritePanel(), nullptr);
  ASSERT_TRUE(toastShown("Remark refused after leaving"));
  home().clickLeftButton(4);
  ASSERT_NE(favoritePanel(), nullptr);
  EXPECT_EQ(favoritePanel()->remarkField(rowOf(ip))->text(), "typed as the page went");
  EXPECT_EQ(favoritePanel()->model()->row(rowOf(ip)).remark, stored);
}

TEST_P(HomeIspListsTest, OneClickEditsARemarkAndTheTypedSearchFindsItsFavourite) {
  openThreeFavouritesToClickOn();
  FavoriteListTableModel* model = favoritePanel()->model();
  const std::string ip = model->row(0).ip;

  // One click in the field and the user types; leaving it saves the remark.
  clickOnScreen(favoritePanel()->remarkField(0));
  ASSERT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(0)) << "one click starts the edit";
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Office Line"));
  ListSearchBar* bar = favoritePanel()->searchBar();
  clickOnScreen(bar->box());
  ASSERT_TRUE(waitFor([&] { return sent("/api/collect_remark") == 1; }));
  ASSERT_TRUE(waitFor([&] { return model->row(0).remark == "Office Line"; }));

  // The search box as the user types into it: the exact remark, then part of it in other case.
  for (const QString& keyword : {QStringLiteral("Office Line"), QStringLiteral("office l")}) {
    bar->box()->clear();
    QTest::keyClicks(bar->box(), keyword);
    QTest::keyClick(bar->box(), Qt::Key_Return);
    ASSERT_EQ(home().favoriteList().size(), 1u) << keyword.toStdString();
    EXPECT_EQ(home().favoriteList().front().ip, ip);
  }
  click(bar->clearIcon());
  ASSERT_EQ(home().favoriteList().size(), 3u);
  QApplication::processEvents();

  // The pencil of a favourite without a remark starts its edit; there is no remark to show.
  const int bare = model->row(0).ip == ip ? 1 : 0;
  ASSERT_TRUE(model->row(bare).remark.empty());
  clickOnScreen(favoritePanel()->remarkIcon(bare));
  EXPECT_EQ(favoritePanel()->remarkBubble(), nullptr) << "no empty box";
  EXPECT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(bare));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Spare"));
  EXPECT_EQ(favoritePanel()->remarkField(bare)->text(), "Spare");

  // The pencil of a favourite with a remark edits it too and shows it whole beside the
  // pointer; the next click goes where it is meant and closes the bubble.
  const int remarked = bare == 0 ? 1 : 0;
  clickOnScreen(favoritePanel()->remarkIcon(remarked));
  ASSERT_TRUE(waitFor([&] { return sent("/api/collect_remark") == 2; })) << "leaving the other field saved it";
  ASSERT_NE(favoritePanel()->remarkBubble(), nullptr);
  EXPECT_TRUE(favoritePanel()->remarkBubble()->isVisible());
  EXPECT_EQ(favoritePanel()->remarkBubble()->text()->text(), "Office Line");
  EXPECT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(remarked));
  shot("favorite-remark-bubble", {favoritePanel()->remarkBubble()});
  clickOnScreen(favoritePanel()->remarkField(bare));
  EXPECT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(bare)) << "one click, not two";
  EXPECT_TRUE(!favoritePanel()->remarkBubble() || !favoritePanel()->remarkBubble()->isVisible());
}

// Qt moves the focus only to a widget that takes it: most of the page takes none, and the
// keys and the page's going move it by other roads. Each way out sends the remark once.
TEST_P(HomeIspListsTest, EveryWayOfLeavingARemarkFieldSavesItOnce) {
  openThreeFavouritesToClickOn();

  QTableView* rows = favoritePanel()->rows();
  const int lastRowBottom = rows->visualRect(favoritePanel()->model()->index(2, 0)).bottom();
  struct Route {
    const char* name;
    std::function<void(int row)> leave;
  };
  const Route routes[] = {
      // The next field holds nothing yet: leaving it in turn sends nothing.
      {"Tab",
       [&](int row) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         EXPECT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(row + 1)) << "on to the next remark";
       }},
      {"a click on the list's empty area",
       [&](int) { clickOnScreenAt(favoritePanel()->rows()->viewport(), {200, lastRowBottom + 40}); }},
      {"a click on another row's text",
       [&](int row) {
         QTableView* shown = favoritePanel()->rows();
         clickOnScreenAt(shown->viewport(), inCell(shown, (row + 1) % 3, FavoriteListTableModel::country, 10));
       }},
      {"a click on the page's ground", [&](int) { clickOnScreenAt(favoritePanel()->searchBar(), {8, 8}); }},
      {"a click in the search box", [&](int) { clickOnScreen(favoritePanel()->searchBar()->box()); }},
      {"Return", [&](int) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"a click on the left navigation's today list",
       [&](int) {
         clickOnScreen(ispPage()->leftView()->entry(1));
         ASSERT_NE(todayPanel(), nullptr);
       }},
      {"a click on another mode",
       [&](int) {
         click(topBar().tab(3));
         ASSERT_EQ(dynamic_cast<HomeIspProxyView*>(page().modePanel()), nullptr);
         click(topBar().tab(1));
       }},
      {"the page going without a click", [&](int) { home().clickLeftButton(2); }},
      // The field has the focus again afterwards: the search that follows leaves it unchanged.
      {"the window hiding",
       [&](int) {
         window().hide();
         QApplication::processEvents();
         window().show();
         QApplication::setActiveWindow(&window());
       }},
  };
  std::vector<std::string> expected;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    const int row = static_cast<int>(expected.size()) % 3;
    const std::string ip = favoritePanel()->model()->row(row).ip;
    const QString remark = QStringLiteral("remark %1").arg(expected.size() + 1);
    clickOnScreen(favoritePanel()->remarkField(row));
    ASSERT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(row));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), remark);
    route.leave(row);
    expected.push_back(remark.toStdString());
    ASSERT_TRUE(waitFor([&] { return sent("/api/collect_remark") == expected.size(); }, 3000));
    if (!favoritePanel()) openFavouritesByTheNavigation();
    ASSERT_TRUE(waitFor([&] { return favoritePanel()->model()->row(row).remark == expected.back(); }));
    EXPECT_EQ(favoritePanel()->remarkField(row)->text(), remark);

    // The search box as the user types into it finds the row by its new remark.
    ListSearchBar* bar = favoritePanel()->searchBar();
    clickOnScreen(bar->box());
    QTest::keyClicks(bar->box(), remark);
    QTest::keyClick(bar->box(), Qt::Key_Return);
    ASSERT_EQ(home().favoriteList().size(), 1u);
    EXPECT_EQ(home().favoriteList().front().ip, ip);
    click(bar->clearIcon());
    ASSERT_EQ(home().favoriteList().size(), 3u);
    QApplication::processEvents();
  }
  // A reload's answer comes after any second save of the same leaving.
  click(favoritePanel()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == 3 && !home().isFavoriteListLoading(); }));
  std::vector<std::string> saved;
  for (const auto& record : sandbox_.recordsOf("/api/collect_remark")) saved.push_back(record.formValue("remark"));
  EXPECT_EQ(saved, expected);
}

// The field's paste menu is part of the edit: it saves nothing and the field stays under it. A
// remark left as the service holds it, or as the save under way sends it, goes out no more.
TEST_P(HomeIspListsTest, ThePasteMenuKeepsTheEditAndAnUnchangedRemarkSendsNothing) {
  openThreeFavouritesToClickOn();
  const auto savedTexts = [&] {
    std::vector<std::string> texts;
    for (const auto& record : sandbox_.recordsOf("/api/collect_remark")) texts.push_back(record.formValue("remark"));
    return texts;
  };
  const auto leaveByTab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
  const auto edit = [&](int row, const QString& typed) {
    clickOnScreen(favoritePanel()->remarkField(row));
    ASSERT_EQ(QApplication::focusWidget(), favoritePanel()->remarkField(row));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), typed);
  };

  // Half typed, then the right click's menu pastes the rest.
  edit(0, QStringLiteral("half"));
  QPointer<QLineEdit> field = favoritePanel()->remarkField(0);
  QApplication::clipboard()->setText(QStringLiteral(" pasted"));
  QWindow* handle = window().windowHandle();
  QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier,
                    handle->mapFromGlobal(field->mapToGlobal(field->rect().center())));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "the field's own menu";
  // Named by its key in every language.
  const QString pasteKey = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text().endsWith(QLatin1Char('\t') + pasteKey)) paste = action;
  }
  ASSERT_NE(paste, nullptr);
  ASSERT_TRUE(paste->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(paste).center());
  ASSERT_FALSE(field.isNull()) << "the field stays";
  EXPECT_EQ(field->text(), QStringLiteral("half pasted"));
  EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the edit goes on";
  leaveByTab();
  ASSERT_TRUE(waitFor([&] { return favoritePanel()->model()->row(0).remark == "half pasted"; }));
  EXPECT_EQ(savedTexts(), (std::vector<std::string>{"half pasted"})) << "the menu saved nothing";

  // Left as it was: untouched, the next field left empty, and a change typed and taken back.
  leaveByTab();
  edit(0, QString());
  leaveByTab();
  edit(0, QStringLiteral(" x"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  leaveByTab();

  // A save still under way, and then the remark it replaces typed again: that goes out too.
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(800), slow.times = 1;
  sandbox_.api().script("/api/collect_remark", slow);
  edit(0, QStringLiteral(" later"));
  leaveByTab();
  edit(0, QString());
  for (int typed = 0; typed < 6; ++typed) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  leaveByTab();

  // Another row's save, last: what reached the service before it is all that went.
  edit(2, QStringLiteral("marker"));
  leaveByTab();
  ASSERT_TRUE(waitFor([&] { return favoritePanel()->model()->row(2).remark == "marker" && sent("/api/collect_remark") >= 4; }));
  auto saved = savedTexts();
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<std::string>{"half pasted", "half pasted", "half pasted later", "marker"}));
}

// Closing the window ends the application: the remark being typed reaches the service first.
// The end is the signal the application's event loop gives as it returns; the loop itself is
// not run here, as its end would end the tests that share this process.
TEST_P(HomeIspListsTest, ARemarkTypedWhenTheWindowClosesIsSavedBeforeTheApplicationEnds) {
  putToday({{60}});
  startSignedIn();
  favouriteTodayAndOpenFavourites(1);
  QLineEdit* field = favoritePanel()->remarkField(0);
  clickOnScreen(field);
  QTest::keyClicks(field, QStringLiteral("closing remark"));
  window().close();
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  ASSERT_EQ(sent("/api/collect_remark"), 1u);
  EXPECT_EQ(sandbox_.recordsOf("/api/collect_remark")[0].formValue("remark"), "closing remark");
  EXPECT_EQ(home().favoriteList().front().remark, "closing remark") << "the service's answer came in";
}

TEST_P(HomeIspListsTest, ThePortForwardListFreesAndCopiesThePortsTheEngineHolds) {
  startSignedIn();
  ASSERT_TRUE(waitFor([&] { return ::engine::processEngine().apiPort() == apiPort_; }, 30000));
  // The restore after the sign-in runs once the used list is there; it must not meet the
  // bindings below.
  ASSERT_TRUE(waitFor([&] { return sent("/api/static_used") > 0 && !home().isStaticUsedListLoading(); }, 30000));
  waitFor([] { return false; }, 300);
  const auto list = home().portForwardList();
  ASSERT_EQ(list.size(), 3u);
  const std::string staticPort = list[0].port, apiPort = list[1].port, freePort = list[2].port;
  for (const auto& [port, ip] : {std::pair{staticPort, "203.0.113.9"}, std::pair{apiPort, "203.0.113.10"}}) {
    const ::engine::Session session{"sn-" + port, "s1", "US", "Austin", "session", "21600", "127.0.0.1", 1080, "1", ip};
    ASSERT_EQ(::engine::processEngine().setPortSession(std::stoi(port), session), "");
  }
  TodayListModel apiRow;
  apiRow.cate = "api";
  home().portForwards().bind({4, staticPort, "203.0.113.9", "1700000000", "Austin", {}, {}, {}, {}});
  home().portForwards().bind({2, apiPort, "203.0.113.10", "1700000000", "Columbus", {}, apiRow, {}, {}});
  home().deviceIp.set("192.168.7.20");

  home().clickLeftButton(2);
  click(todayPanel()->portForwardListButton());
  auto* view = dynamic_cast<HomePortForwardListView*>(page().layer(HomePage::Layer::portForwardList));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->card()->size(), HomePortForwardListView::kCardSize);
  PortForwardTableModel* model = view->model();
  ASSERT_EQ(model->rowCount(), 3);
  const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
    return model->index(row, column).data(role).toString().toStdString();
  };
  using PF = PortForwardTableModel;
  struct Row {
    std::string port, tag, state, bindIp, city, operate, copy;
  };
  const Row expected[] = {
      {staticPort, "Long", tr("Used"), "203.0.113.9", "Austin", tr("free"), tr("Copy")},
      {apiPort, "API", tr("Used"), "203.0.113.10", "Columbus", tr("free"), tr("Copy")},
      {freePort, "", tr("Free"), "", "", "", ""},
  };
  for (int row = 0; row < 3; ++row) {
    const Row& e = expected[row];
    SCOPED_TRACE(e.port);
    EXPECT_EQ(cell(row, PF::localIp), "192.168.7.20");
    EXPECT_EQ(cell(row, PF::localIp, HomeListCell::kTailRole), e.tag);
    EXPECT_EQ(cell(row, PF::port), e.port);
    EXPECT_EQ(cell(row, PF::state), e.state);
    EXPECT_EQ(cell(row, PF::bindIp), e.bindIp);
    EXPECT_EQ(cell(row, PF::city), e.city);
    EXPECT_EQ(cell(row, PF::operate), e.operate);
    EXPECT_EQ(cell(row, PF::copy), e.copy);
  }
  shot("port-forward-list");

  QTableView* rows = view->rows();
  const auto tap = [&](int row, int column) {
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, view->cellRect(row, column).center());
  };
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));
  tap(2, PF::bindIp);
  tap(2, PF::copy);
  EXPECT_EQ(clipboard->text(), "before") << "a free port copies nothing";
  tap(1, PF::bindIp);
  EXPECT_EQ(clipboard->text(), "203.0.113.10");
  EXPECT_TRUE(toastShown("Copy success!"));
  click(view->copyAllButton());
  EXPECT_EQ(clipboard->text().toStdString(), "192.168.7.20:" + staticPort + "\n192.168.7.20:" + apiPort + "\n");
  // Without a LAN address the loopback address reaches the port.
  home().deviceIp.set("");
  tap(1, PF::copy);
  EXPECT_EQ(clipboard->text().toStdString(), "127.0.0.1:" + apiPort);
  EXPECT_EQ(cell(0, PF::localIp), "127.0.0.1");

  // Free: the engine lets the port go, then the row shows it free.
  const auto boundInEngine = [](const std::string& port) {
    const auto session = ::engine::processEngine().session(std::stoi(port));
    return session && session->isBound();
  };
  // A port names no exit once freed: the engine answers a proxy request on it with its refusal.
  const auto refusesAsUnbound = [](const std::string& port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(std::stoi(port)));
    if (!socket.waitForConnected(5000)) return false;
    socket.write("GET http://127.0.0.1:9/ HTTP/1.1\r\nHost: 127.0.0.1:9\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000)) answer += socket.readAll();
    return answer.contains("The IP specified by the port is not available");
  };
  EXPECT_FALSE(refusesAsUnbound(staticPort));
  tap(0, PF::operate);
  ASSERT_TRUE(waitFor([&] { return cell(0, PF::state) == tr("Free"); }));
  EXPECT_FALSE(boundInEngine(staticPort));
  EXPECT_TRUE(refusesAsUnbound(staticPort));
  EXPECT_TRUE(boundInEngine(apiPort));
  EXPECT_FALSE(refusesAsUnbound(apiPort));
  click(view->freeAllButton());
  ASSERT_TRUE(waitFor([&] { return cell(1, PF::state) == tr("Free"); }));
  EXPECT_FALSE(boundInEngine(apiPort));
  EXPECT_TRUE(refusesAsUnbound(apiPort));
  click(view->copyAllButton());
  EXPECT_EQ(clipboard->text(), "127.0.0.1:" + QString::fromStdString(apiPort)) << "nothing bound: the clipboard keeps its text";

  // Its close icon and Escape close it, as they close every dialog.
  const std::pair<const char*, std::function<void()>> closings[] = {
      {"the close icon", [&] { click(view->closeIcon()); }},
      {"Escape", [&] { pressEscape(); }},
  };
  for (const auto& [name, closeIt] : closings) {
    SCOPED_TRACE(name);
    if (!home().showPortForwardList()) click(todayPanel()->portForwardListButton());
    view = dynamic_cast<HomePortForwardListView*>(page().layer(HomePage::Layer::portForwardList));
    ASSERT_NE(view, nullptr);
    closeIt();
    EXPECT_FALSE(home().showPortForwardList());
    EXPECT_EQ(page().layer(HomePage::Layer::portForwardList), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeIspListsTest, ::testing::Values("en", "zh-tw", "th"));

// ---- the row menus of the today and favourite rows, and the today list's tool tips ----

class HomeIspRowMenusTest : public HomeIspListsTest {
 protected:
  RowContextMenu* rightClick(QTableView* rows, int row) {
    press(rows, Qt::RightButton, inCell(rows, row, Column::ping, 10));
    return RowContextMenu::current();
  }
  static QStringList texts(RowContextMenu* menu) {
    QStringList found;
    for (QAction* action : menu->actions()) {
      if (!action->text().isEmpty()) found << action->text();
    }
    return found;
  }
  QStringList keys(std::initializer_list<const char*> list) {
    QStringList found;
    for (const char* key : list) found << QString::fromStdString(tr(key));
    return found;
  }
  // The menu opened by a right click at pointer stands 220 left of it, 30 below the row's top.
  static void expectUnderRow(RowContextMenu* menu, QTableView* rows, int row, QPoint pointer) {
    const QPoint rowTop = rows->viewport()->mapToGlobal(QPoint(0, rows->rowViewportPosition(row)));
    const int inWindow = rows->viewport()->mapTo(rows->window(), pointer).x();
    EXPECT_EQ(menu->pos(), rowTop + QPoint(inWindow - 220, 30));
  }
  static std::vector<QWidget*> withPorts(RowContextMenu* menu) {
    EXPECT_TRUE(openSubmenu(menu, menu->itemAction("Forward Port To Proxy"), menu->portMenu()));
    return {menu, menu->portMenu()};
  }
  // What every row kind does on right clicks: at most one menu, the row's own closes.
  void expectRightClicksToggle(QTableView* rows, int first, int second) {
    QPointer<RowContextMenu> menu = rightClick(rows, first);
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(rightClick(rows, first), nullptr) << "the row's own menu closes";
    EXPECT_FALSE(menu && menu->isVisible());

    menu = rightClick(rows, first);
    ASSERT_TRUE(menu);
    QPointer<RowContextMenu> next = rightClick(rows, second);
    ASSERT_TRUE(next && next->isVisible());
    EXPECT_NE(next.data(), menu.data());
    EXPECT_FALSE(menu && menu->isVisible()) << "another row's menu closes first";

    // On the screen the press reaches the open menu first, which closes; the platform then
    // hands the press on to the row under it (unless the menu says no before its next mouse
    // event), which must not happen on the menu's own row.
    const auto replayedOver = [&](QPointer<RowContextMenu> open, int row) {
      const QPoint at = open->mapFromGlobal(TableRowPointer::rowOnScreen(rows, row).center());
      QTest::mousePress(open, Qt::RightButton, {}, at);
      EXPECT_TRUE(open && !open->isVisible());
      const bool replayed = open && !open->testAttribute(Qt::WA_NoMouseReplay);
      if (open) QTest::mouseRelease(open, Qt::RightButton, {}, at);
      return replayed;
    };
    EXPECT_FALSE(replayedOver(next, second));
    EXPECT_EQ(RowContextMenu::current(), nullptr);
    next = rightClick(rows, second);
    ASSERT_TRUE(next);
    EXPECT_TRUE(replayedOver(next, first));
    QApplication::processEvents();
  }
};

TEST_P(HomeIspRowMenusTest, TodayRowsOpenTheirMenuBelowTheRowAndAnOfflineRowNone) {
  const auto ips = putToday({{60}, {90}, {120, "isp", false}});
  startSignedIn();
  openToday(3);
  QTableView* rows = todayPanel()->rows();
  const int first = todayRowOf(ips[0]), second = todayRowOf(ips[1]), offline = todayRowOf(ips[2]);

  home().showTodayTypeSearchView();
  const QPoint pointer = inCell(rows, first, Column::city, 10);
  press(rows, Qt::RightButton, pointer);
  RowContextMenu* menu = RowContextMenu::current();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(home().searchViewModel.showTodayTypeSearch()) << "the pop-ups close";
  EXPECT_EQ(texts(menu), keys({"Forward Port To Proxy", "Add To Favorites List"}));
  expectUnderRow(menu, rows, first, pointer);
  shot("today-row-menu", withPorts(menu));
  menu->close();
  QApplication::processEvents();

  expectRightClicksToggle(rows, first, second);
  press(rows, Qt::RightButton, inCell(rows, offline, Column::ping, 10));
  EXPECT_TRUE(toastShown("Line expired"));
  EXPECT_EQ(RowContextMenu::current(), nullptr);
}

TEST_P(HomeIspRowMenusTest, FavouriteRowsOpenTheirMenusWhateverTheirStateAndAddedOnesComeFromTheTodayMenu) {
  const auto ips = putToday({{60}, {90}, {120, "isp", false}});
  startSignedIn();
  openToday(3);
  // Two favourites through the today rows' menus; the offline row has none, so directly.
  QTableView* todayRows = todayPanel()->rows();
  for (const std::string& ip : {ips[0], ips[1]}) {
    RowContextMenu* menu = rightClick(todayRows, todayRowOf(ip));
    ASSERT_NE(menu, nullptr);
    const auto collects = sent("/api/collect");
    menu->itemAction("Add To Favorites List")->trigger();
    ASSERT_TRUE(waitFor([&] { return sent("/api/collect") == collects + 1; }));
    EXPECT_TRUE(toastShown("IP collection succeeded"));
  }
  std::optional<bool> done;
  home().collectRequest(1, home().todayList()[static_cast<std::size_t>(todayRowOf(ips[2]))].ip,
                        [&](const auto&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done.has_value() && !overlay().loadingShown(); }));
  home().clickLeftButton(4);
  ASSERT_NE(favoritePanel(), nullptr);
  click(favoritePanel()->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == 3 && !home().isFavoriteListLoading(); }));
  FavoriteListTableModel* model = favoritePanel()->model();
  const auto rowOf = [&](const std::string& ip) {
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->row(row).ip == ip) return row;
    }
    ADD_FAILURE() << ip << " is no favourite";
    return 0;
  };
  QTableView* rows = favoritePanel()->rows();
  const int first = rowOf(ips[0]), second = rowOf(ips[1]), offline = rowOf(ips[2]);

  // An offline favourite opens its menu too, with "Unfavorite" alone.
  RowContextMenu* menu = rightClick(rows, offline);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts(menu), keys({"Unfavorite"}));
  menu->close();
  const QPoint pointer = inCell(rows, first, FavoriteListTableModel::city, 10);
  press(rows, Qt::RightButton, pointer);
  menu = RowContextMenu::current();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(texts(menu), keys({"Forward Port To Proxy", "Unfavorite"}));
  expectUnderRow(menu, rows, first, pointer);
  ASSERT_TRUE(waitFor([&] { return !overlay().toastShown(); })) << "the toasts of the adds have gone";
  shot("favorite-row-menu", withPorts(menu));
  menu->close();
  QApplication::processEvents();

  expectRightClicksToggle(rows, first, second);
}

using CellToolTipTest = host::testing::WidgetTest;

TEST_F(CellToolTipTest, ATextFitsWhenNoWiderThanItsCellLessSixteen) {
  QFont font;
  font.setPixelSize(ToolTipBubble::kTextPixels);
  const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Austin"));
  struct Case {
    QString text;
    int cell;
    bool fits;
  };
  for (const Case& c : {Case{"Austin", width + 16, true}, Case{"Austin", width + 15, false}, Case{"", 16, true},
                        Case{"Santa Clara de los Caballeros", 104, false}}) {
    EXPECT_EQ(CellToolTip::fits(c.text, QFont(), c.cell), c.fits) << c.text.toStdString() << " in " << c.cell;
  }
}

TEST_P(HomeIspRowMenusTest, TodayToolTipsOpenAfterTheirRestOrOnAClickOrALongPressByFit) {
  const std::string longCity = "Santa Clara de los Caballeros del Norte";
  // Names from the service are shown as written, markup included.
  const std::string longIsp = "Comcast <b>Cable</b> Communications Management Residential Broadband Services LLC";
  putToday({{60, "isp", true, "TX", longCity, longIsp}});
  startSignedIn();
  openToday(1);
  CellToolTip* tips = todayPanel()->toolTips();
  // The time is the test's: each wait runs when the test says it is over.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> waits;
  tips->setLater([&](std::chrono::milliseconds after, std::function<void()> then) { waits.emplace_back(after, then); });
  const auto elapse = [&] {
    for (auto& wait : std::exchange(waits, {})) wait.second();
  };
  QTableView* rows = todayPanel()->rows();
  const auto cell = [&](int column) { return rows->visualRect(rows->model()->index(0, column)); };
  // Straight to the rows, as the presses go: a toast over the window meanwhile takes nothing.
  const auto moveTo = [&](int column) {
    const QPoint at = cell(column).center();
    QMouseEvent move(QEvent::MouseMove, at, rows->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows->viewport(), &move);
  };

  struct Rest {
    int column;
    int ms;
    std::string text;
  };
  for (const Rest& r : {Rest{Column::state, 1000, "TX"}, Rest{Column::city, 500, longCity}, Rest{Column::isp, 500, longIsp}}) {
    SCOPED_TRACE(r.column);
    moveTo(r.column);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits.front().first.count(), r.ms);
    EXPECT_EQ(tips->bubble(), nullptr) << "not before the rest";
    elapse();
    ToolTipBubble* bubble = tips->bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->text()->text().toStdString(), r.text);
    EXPECT_EQ(bubble->text()->textFormat(), Qt::PlainText);
    const QRect onScreen(rows->viewport()->mapToGlobal(cell(r.column).topLeft()), cell(r.column).size());
    EXPECT_GT(bubble->y(), onScreen.bottom()) << "below the cell";
    EXPECT_NEAR(bubble->geometry().center().x(), onScreen.center().x(), 1) << "centred";
  }
  ToolTipBubble* bubble = tips->bubble();
  // White on black at 70 %, with rounded corners.
  const QImage look = bubble->grab().toImage();
  const qreal ratio = look.devicePixelRatio();
  const QRgb ground = look.pixel((QPointF(3, bubble->height() / 2.0) * ratio).toPoint());
  EXPECT_NEAR(qAlpha(ground), 179, 2);
  EXPECT_EQ(qRed(ground), 0);
  EXPECT_EQ(qAlpha(look.pixel(0, 0)), 0);
  EXPECT_EQ(bubble->text()->palette().color(QPalette::WindowText), QColor(Qt::white));
  shot("today-tooltip", {bubble});

  // A wait begun on a cell the pointer has left shows nothing.
  moveTo(Column::state);
  EXPECT_EQ(tips->bubble(), nullptr);
  moveTo(Column::ping);
  elapse();
  EXPECT_EQ(tips->bubble(), nullptr);

  // A text that fits opens on a click; a cut one only on a long press.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell(Column::state).center());
  ASSERT_NE(tips->bubble(), nullptr);
  EXPECT_EQ(tips->bubble()->text()->text(), "TX");
  moveTo(Column::country);
  EXPECT_EQ(tips->bubble(), nullptr);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell(Column::city).center());
  EXPECT_EQ(tips->bubble(), nullptr);
  elapse();
  EXPECT_EQ(tips->bubble(), nullptr) << "released before the long press";
  QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, cell(Column::city).center());
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits.front().first.count(), QGuiApplication::styleHints()->mousePressAndHoldInterval());
  elapse();
  ASSERT_NE(tips->bubble(), nullptr);
  EXPECT_EQ(tips->bubble()->text()->text().toStdString(), longCity);
  QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, cell(Column::city).center());
  EXPECT_NE(tips->bubble(), nullptr) << "open until the pointer goes";
  moveTo(Column::zip);
  EXPECT_EQ(tips->bubble(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locales, HomeIspRowMenusTest, ::testing::Values("en", "th"));

}  // namespace
}  // namespace app::testing
