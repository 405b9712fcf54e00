// Used static IPs bound by mouse in the window as the executable runs it, with the engine
// in-process and the sandbox's exit behind every IP: curl relays through the port until the
// IP is changed for another or deleted, after which the port refuses; a change the service
// refuses leaves the port relaying. A line of the static list is taken and bound the same way.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "StaticStock.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/LineExit.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/alert/DeleteTodayListAlert.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/home/view/longProxy/LongChangeIpAlerts.h"
#include "pages/home/view/longProxy/LongChangeIpTableModel.h"
#include "pages/home/view/longProxy/LongChangeIpView.h"
#include "pages/home/view/longProxy/LongUsedListTableModel.h"

namespace app::testing {
namespace {

using Model = LongUsedListTableModel;

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

class HomeLongUsedListRoadTest : public LineExit, public HomeWindowFixture {
 protected:
  HomeLongUsedListRoadTest() : HomeWindowFixture(address()) {
    for (std::int64_t package : {201, 203}) stock().setPackageBalance(kDemoUser, package, 5);
  }

  sandbox::StaticStock& stock() { return sandbox_.api().data().staticStock(); }
  std::int64_t take(const std::string& country) {
    auto taken = stock().take(kDemoUser, stock().freeLines(2, country).front().ip, sandbox::kTakeFromList, nowSeconds());
    return std::get<sandbox::StaticTake>(taken).id;
  }
  std::string ipOf(std::int64_t id) {
    for (const auto& held : stock().used(kDemoUser)) {
      if (held.id == id) return held.line.ip;
    }
    return {};
  }
  HomeLongRightUsedListView* used() { return dynamic_cast<HomeLongProxyView*>(page().modePanel())->usedListPage(); }
  int rowOf(const std::string& ip) {
    for (int row = 0; row < used()->model()->rowCount(); ++row) {
      if (used()->model()->row(row).ip == ip) return row;
    }
    ADD_FAILURE() << ip << " is not listed";
    return 0;
  }
  void press(const QRect& at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(used()->rows()->viewport(), button, {}, at.center());
  }
  bool listed(std::size_t rows) { return !home().isStaticUsedListLoading() && home().longProxyViewModel.usedList().size() == rows; }
  void refresh(std::size_t rows) {
    click(used()->refreshButton());
    ASSERT_TRUE(waitFor([&] { return listed(rows); }));
  }
  void bindByMouse(const std::string& ip, const std::string& port) {
    forwardByMouse(used()->rows(), used()->cellRect(rowOf(ip), Model::country), ip, port);
  }
  // Right click on the cell, "Forward Port To Proxy", the port: the engine binds the IP through
  // the exit.
  void forwardByMouse(QTableView* table, const QRect& cell, const std::string& ip, const std::string& port) {
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
    RowContextMenu* menu = RowContextMenu::current();
    QTest::mouseMove(menu, menu->actionGeometry(menu->itemAction("Forward Port To Proxy")).center());
    ASSERT_TRUE(waitFor([&] { return menu->portMenu()->isVisible(); }));
    click(menu->portEntry(port));
    ASSERT_TRUE(waitFor([&] { return engineBound(port) && boundHere(port, ip); }, 30000));
  }
  bool boundHere(const std::string& port, const std::string& ip) {
    const auto entry = home().portForwards().entry(port);
    return entry && entry->bindIP.value_or("") == ip;
  }
  static bool engineBound(const std::string& port) {
    const auto session = engine::processEngine().session(std::stoi(port));
    return session && session->isBound();
  }
  std::string through(const std::string& port, int targetPort) {
    return curl({"--max-time", "10", "--socks5-hostname", QString::fromStdString("127.0.0.1:" + port),
                 QStringLiteral("http://127.0.0.1:%1/").arg(targetPort)});
  }
  // The first dual-ISP candidate, so the new IP stays in the list of the chosen type.
  void changeFirstCandidate(const std::string& ip) {
    press(used()->actionRect(rowOf(ip)));
    ASSERT_TRUE(waitFor([&] { return top<LongChangeIpView>() && top<LongChangeIpView>()->model()->rowCount() > 0; }));
    LongChangeIpTableModel* candidates = top<LongChangeIpView>()->model();
    int row = 0;
    while (row < candidates->rowCount() && candidates->line(row).isp_type.value_or(0) != 2) ++row;
    ASSERT_LT(row, candidates->rowCount());
    QTableView* rows = top<LongChangeIpView>()->rows();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(candidates->index(row, LongChangeIpTableModel::operate)).center());
    click(top<LongChangeIpPreTipAlert>()->confirmButton());
    click(top<LongChangeIpTipAlert>()->confirmButton());
  }
};

TEST_F(HomeLongUsedListRoadTest, AChangedOrDeletedIpsPortRefusesWhileARefusedChangeKeepsItRelaying) {
  TargetServer target(0);
  ASSERT_TRUE(exit_);
  const std::int64_t changing = take("United States");
  const std::int64_t deleting = take("United Kingdom");
  const std::string first = ipOf(changing);
  const std::string second = ipOf(deleting);
  storeSignIn();
  const int begin = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
  const std::string firstPort = std::to_string(begin + 1);
  const std::string secondPort = std::to_string(begin + 2);
  start();
  enterStaticMode();
  click(dynamic_cast<HomeLongProxyView*>(page().modePanel())->leftView()->entry(1));
  ASSERT_TRUE(waitFor([&] { return listed(2); }));

  bindByMouse(first, firstPort);
  bindByMouse(second, secondPort);
  EXPECT_EQ(through(firstPort, target.port()), "hello-e2e");
  EXPECT_EQ(through(secondPort, target.port()), "hello-e2e");

  // The first IP goes offline; the service refuses the first change: the port keeps relaying.
  stock().setCondition(kDemoUser, changing, {.offline = true});
  refresh(2);
  ASSERT_TRUE(used()->model()->rowState(rowOf(first)).needsChange);
  sandbox::ScriptedReply refused;
  refused.code = 1, refused.msg = "This IP cannot be changed", refused.times = 1;
  sandbox_.api().script("/api/change_static", refused);
  changeFirstCandidate(first);
  ASSERT_TRUE(toastShown("This IP cannot be changed"));
  EXPECT_TRUE(engineBound(firstPort));
  EXPECT_EQ(through(firstPort, target.port()), "hello-e2e");

  // Changed: the new IP is listed unbound and the old one's port refuses.
  changeFirstCandidate(first);
  ASSERT_TRUE(waitFor([&] { return listed(2) && ipOf(changing) != first; }));
  const std::string next = ipOf(changing);
  ASSERT_TRUE(waitFor([&] { return !engineBound(firstPort) && boundHere(firstPort, ""); }));
  EXPECT_EQ(through(firstPort, target.port()), "") << "the port refuses new connections";
  ASSERT_TRUE(waitFor([&] { return listed(2); }));
  EXPECT_FALSE(used()->model()->rowState(rowOf(next)).boundPort.has_value());

  // The second IP expires and is deleted after the question: its port refuses too.
  stock().setCondition(kDemoUser, deleting, {.expiresAt = nowSeconds() - 60});
  refresh(2);
  press(used()->iconRect(rowOf(second)));
  ASSERT_NE(top<DeleteTodayListAlert>(), nullptr);
  EXPECT_TRUE(engineBound(secondPort)) << "nothing happens before the answer";
  click(top<DeleteTodayListAlert>()->okButton());
  ASSERT_TRUE(waitFor([&] { return listed(1) && !engineBound(secondPort) && boundHere(secondPort, ""); }));
  EXPECT_EQ(through(secondPort, target.port()), "");
  EXPECT_FALSE(stock().holds(kDemoUser, second));
}

// A line of the static list: right click, "Forward Port To Proxy", a port: the sandbox records
// the take, the engine binds the port and curl reaches the target with the static user name.
TEST_F(HomeLongUsedListRoadTest, AStaticListLineForwardedByMouseIsTakenBoundAndRelays) {
  TargetServer target(0);
  ASSERT_TRUE(exit_);
  storeSignIn();
  const int begin = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
  const std::string port = std::to_string(begin + 1);
  start();
  enterStaticMode();
  auto& statics = home().longProxyViewModel;
  ASSERT_TRUE(waitFor([&] {
    return !home().isStaticListLoading() && !statics.staticList().empty() &&
           !home().searchViewModel.longValidityController().empty();
  }));
  const std::string ip = CryptoUtils::brindleDecrypto(statics.staticList().front().ip);

  QTableView* table = dynamic_cast<HomeLongProxyView*>(page().modePanel())->proxyListPage()->list()->rows();
  forwardByMouse(table, table->visualRect(table->model()->index(0, 0)), ip, port);
  if (HasFatalFailure()) return;
  EXPECT_EQ(sent("/api/v3/put_static"), 1u);
  EXPECT_TRUE(stock().holds(kDemoUser, ip));
  EXPECT_EQ(home().portForwards().entry(port)->type.value_or(-1), 4);

  exit_->log().clear();
  EXPECT_EQ(through(port, target.port()), "hello-e2e");
  const auto logins = exit_->log().logins();
  ASSERT_EQ(logins.size(), 1u);
  const std::string session = appConfig().getLoginModel()->session_id.value_or("?");
  EXPECT_EQ(logins.front().userName, "demo-static-UnitedStates-" + session + "-86400-" + ip + "-1");
  EXPECT_TRUE(logins.front().accepted);
}

}  // namespace
}  // namespace app::testing
