// A line bound by mouse in the window as the executable runs it: right click, "Forward Port To
// Proxy", a port, Start; the engine in-process binds it through the sandbox's exit and curl
// relays through the port with the line's user name.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/LineExit.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"

namespace app::testing {
namespace {

class RowMenuRoadTest : public LineExit, public HomeWindowFixture {
 protected:
  RowMenuRoadTest() : HomeWindowFixture(address()) {}
};

TEST_F(RowMenuRoadTest, ALineForwardedByMouseToTheSecondPortPassesAndRelaysWithItsUserName) {
  TargetServer target(80, "127.0.0.9");
  if (!target.listening()) GTEST_SKIP() << "127.0.0.9:80 is taken: no detection target for the line check";
  ASSERT_TRUE(exit_);
  config().saveTestFirstGuide();
  storeSignIn();
  const int begin = std::stoi(sandbox_.stores_->preferences().textValue("BeginPort").value_or("0"));
  start();
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() > 3 && !home().isLineListLoading(); }));
  // The sign-in's today list frees bindings of IPs it does not hold: let it pass first.
  ASSERT_TRUE(waitFor([&] { return sent("/api/get_tl") > 0; }, 30000));
  home().showImportantNotice.set(false);
  home().detectHttpController.set("http://");
  home().detectUrlController.set("127.0.0.9");
  QApplication::processEvents();

  auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
  ASSERT_NE(isp, nullptr);
  QTableView* rows = isp->proxyListPanel()->list()->rows();
  const LineModel line = home().lineList().at(2);
  QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, rows->visualRect(rows->model()->index(2, 1)).center());
  ASSERT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
  RowContextMenu* menu = RowContextMenu::current();
  QAction* ports = menu->itemAction("Forward Port To Proxy");
  ASSERT_NE(ports, nullptr);
  QTest::mouseMove(menu, menu->actionGeometry(ports).center());
  ASSERT_TRUE(waitFor([&] { return menu->portMenu()->isVisible(); }));
  const std::string port = std::to_string(begin + 1);
  QPushButton* entry = menu->portEntry(port);
  ASSERT_NE(entry, nullptr);
  click(entry);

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

}  // namespace
}  // namespace app::testing
