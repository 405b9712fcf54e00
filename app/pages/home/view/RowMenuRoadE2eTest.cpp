// Rows bound by mouse in the window as the executable runs it: right click, "Forward Port To
// Proxy", a port (and for a line, Start); the engine in-process binds it through the sandbox's
// exit and curl relays through the port with the row's user name.
#include <QApplication>
#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/LineExit.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomePortForwardListView.h"
#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"
#include "pages/home/view/ispProxy/PortForwardTableModel.h"
#include "pages/home/view/ispProxy/TodayListTableModel.h"

namespace app::testing {
namespace {

class RowMenuRoadTest : public LineExit, public HomeWindowFixture {
 protected:
  RowMenuRoadTest() : HomeWindowFixture(address()) {}

  // Signed in and started with the line checks aimed at the loopback target on that address
  // (its port 80; each test has an address of its own, so tests side by side both run).
  void startForBindings(const std::string& target) {
    target_ = target;
    config().saveTestFirstGuide();
    storeSignIn();
    begin_ = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
    start();
    ASSERT_TRUE(waitFor([&] { return home().lineList().size() > 3 && !home().isLineListLoading(); }));
    // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
    ASSERT_TRUE(waitFor([&] { return sent("/api/get_tl") > 0; }, 30000));
    home().showImportantNotice.set(false);
    home().detectHttpController.set("http://");
    home().detectUrlController.set(target);
    QApplication::processEvents();
  }
  // Right click on the row, "Forward Port To Proxy", the port.
  void forwardByMenu(QTableView* rows, int row, const std::string& port) {
    QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, rows->visualRect(rows->model()->index(row, 1)).center());
    ASSERT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
    RowContextMenu* menu = RowContextMenu::current();
    ASSERT_TRUE(openSubmenu(menu, menu->itemAction("Forward Port To Proxy"), menu->portMenu()));
    QPushButton* entry = menu->portEntry(port);
    ASSERT_NE(entry, nullptr);
    click(entry);
  }
  // The port relays to the loopback target through the exit, logged in as a name with the IP.
  void expectRelays(const std::string& port, int targetPort, const std::string& ip) {
    exit_->log().clear();
    const std::string url = "http://" + target_ + ":" + std::to_string(targetPort) + "/";
    EXPECT_EQ(curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + port), QString::fromStdString(url)}),
              "hello-e2e");
    const auto logins = exit_->log().logins();
    ASSERT_FALSE(logins.empty());
    EXPECT_TRUE(logins.back().accepted) << logins.back().userName;
    EXPECT_NE(logins.back().userName.find("-" + ip + "-"), std::string::npos) << logins.back().userName;
  }
  // The port carries the IP in the port-forward list, as a binding of that type, and in the engine.
  void expectBound(const std::string& port, const std::string& ip, int type) {
    ASSERT_TRUE(waitFor([&] {
      const auto entry = home().portForwards().entry(port);
      return entry && entry->bindIP.value_or("") == ip;
    }, 30000));
    EXPECT_EQ(home().portForwards().entry(port)->type.value_or(-1), type);
    const auto session = ::engine::processEngine().session(std::stoi(port));
    EXPECT_TRUE(session && session->isBound() && session->Ip == ip);
  }

  int begin_ = 0;
  std::string target_;
};

TEST_F(RowMenuRoadTest, ALineForwardedByMouseToTheSecondPortPassesAndRelaysWithItsUserName) {
  TargetServer target(80, "127.0.0.9");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.9:80 is taken: no detection target for the line check";
  ASSERT_TRUE(exit_);
  ASSERT_NO_FATAL_FAILURE(startForBindings("127.0.0.9"));

  auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
  ASSERT_NE(isp, nullptr);
  QTableView* rows = isp->proxyListPanel()->list()->rows();
  const LineModel line = home().lineList().at(2);
  const std::string port = std::to_string(begin_ + 1);
  ASSERT_NO_FATAL_FAILURE(forwardByMenu(rows, 2, port));

  // The balance, then the one-row run armed in the detection dialog; nothing bound yet.
  ASSERT_TRUE(waitFor([&] { return home().pendingLines().size() == 1 && dialogs().top() != nullptr; }));
  EXPECT_EQ(RowContextMenu::current(), nullptr);
  EXPECT_EQ(home().pendingLines()[0].port, port);
  EXPECT_EQ(home().pendingLines()[0].line.sn, line.sn);
  EXPECT_FALSE(home().stopEnabled());
  home().startExtraction();
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 60000));

  const auto& row = home().pendingLines()[0];
  EXPECT_EQ(row.detectState * 10 + row.detectResult, 21) << "successful";
  const auto recorded = home().portForwards().entry(port);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->type.value_or(-1), 1);
  const std::string ip = CryptoUtils::brindleDecrypto(line.ip);
  EXPECT_EQ(recorded->bindIP.value_or(""), ip);

  exit_->log().clear();
  const std::string url = "http://127.0.0.9:" + std::to_string(target.port()) + "/";
  EXPECT_EQ(curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + port), QString::fromStdString(url)}),
            "hello-e2e");
  const auto logins = exit_->log().logins();
  ASSERT_FALSE(logins.empty());
  const std::string user = logins.back().userName;
  EXPECT_TRUE(logins.back().accepted) << user;
  EXPECT_EQ(user.rfind("demo-", 0), 0u) << user;
  EXPECT_NE(user.find("-" + CryptoUtils::brindleDecrypto(line.sn) + "-"), std::string::npos) << user;
  EXPECT_NE(user.find("-" + ip + "-1"), std::string::npos) << user;
}

TEST_F(RowMenuRoadTest, ATodayRowAndAFavouriteForwardedByMouseAreBoundAndRelay) {
  TargetServer target(80, "127.0.0.10");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.10:80 is taken: no detection target for the line check";
  ASSERT_TRUE(exit_);
  const auto& lines = sandbox_.api().data().catalog().lines();
  const sandbox::SandboxLine taken = lines.at(5), kept = lines.at(9);
  for (const auto& line : {taken, kept}) {
    sandbox_.api().data().putToday(kDemoUser, {line, std::to_string(QDateTime::currentSecsSinceEpoch() - 60), "", "isp"});
  }
  ASSERT_NO_FATAL_FAILURE(startForBindings("127.0.0.10"));

  // A today row on the second port: bound straight away, no detection run.
  home().clickLeftButton(2);
  auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
  ASSERT_NE(isp, nullptr);
  auto* today = dynamic_cast<HomeRightTodayListView*>(isp->panel());
  ASSERT_NE(today, nullptr);
  ASSERT_TRUE(waitFor([&] { return home().todayList().size() == 2 && !home().isTodayListLoading(); }));
  const int takenRow = today->model()->plainIp(0) == taken.ip ? 0 : 1;
  const std::string todayPort = std::to_string(begin_ + 1);
  ASSERT_NO_FATAL_FAILURE(forwardByMenu(today->rows(), takenRow, todayPort));
  ASSERT_NO_FATAL_FAILURE(expectBound(todayPort, taken.ip, 2));
  EXPECT_EQ(RowContextMenu::current(), nullptr);

  // The port-forward list shows the row's IP on that port.
  click(today->portForwardListButton());
  auto* forwards = dynamic_cast<HomePortForwardListView*>(page().layer(HomePage::Layer::portForwardList));
  ASSERT_NE(forwards, nullptr);
  PortForwardTableModel* model = forwards->model();
  const auto bindIpOf = [&](const std::string& port) {
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, PortForwardTableModel::port).data().toString().toStdString() == port) {
        return model->index(row, PortForwardTableModel::bindIp).data().toString().toStdString();
      }
    }
    return std::string("(no row)");
  };
  EXPECT_EQ(bindIpOf(todayPort), taken.ip);
  click(forwards->closeIcon());
  expectRelays(todayPort, target.port(), taken.ip);

  // The other row kept as a favourite, then bound from the favourites on the third port. The
  // binding reloads the today list: its rows are read once that load is in.
  ASSERT_TRUE(waitFor([&] { return home().todayList().size() == 2 && !home().isTodayListLoading(); }));
  home().collectRequest(1, home().todayList().at(static_cast<std::size_t>(1 - takenRow)).ip, [](const auto&) {});
  ASSERT_TRUE(waitFor([&] { return sent("/api/collect") == 1 && !overlay().loadingShown(); }));
  home().clickLeftButton(4);
  auto* favorites = dynamic_cast<HomeRightFavoriteListView*>(isp->panel());
  ASSERT_NE(favorites, nullptr);
  click(favorites->refreshButton());
  ASSERT_TRUE(waitFor([&] { return home().favoriteList().size() == 1 && !home().isFavoriteListLoading(); }));
  const std::string favoritePort = std::to_string(begin_ + 2);
  ASSERT_NO_FATAL_FAILURE(forwardByMenu(favorites->rows(), 0, favoritePort));
  ASSERT_NO_FATAL_FAILURE(expectBound(favoritePort, kept.ip, 3));
  click(favorites->portForwardListButton());
  forwards = dynamic_cast<HomePortForwardListView*>(page().layer(HomePage::Layer::portForwardList));
  ASSERT_NE(forwards, nullptr);
  model = forwards->model();
  EXPECT_EQ(bindIpOf(favoritePort), kept.ip);
  EXPECT_EQ(bindIpOf(todayPort), taken.ip);
  click(forwards->closeIcon());
  expectRelays(favoritePort, target.port(), kept.ip);
}

}  // namespace
}  // namespace app::testing
