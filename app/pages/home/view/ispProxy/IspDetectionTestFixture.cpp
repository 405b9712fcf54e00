/*
 * Brings up the main window for detection tests and drives it from sign-in to armed rows.
 * DetectionExit is a base listed before HomeWindowFixture, so the exit's address is known when the
 * window's fixture is built. A test calls startSignedIn before armRows, which needs the port range
 * it chose.
 */
#include "pages/home/view/ispProxy/IspDetectionTestFixture.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "SandboxAccount.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"

namespace app::testing {

DetectionExit::DetectionExit() {
  sandbox::ExitOptions options;
  for (const auto& a : sandbox::SandboxAccountSettings::developmentDefaults().accounts) {
    options.accounts.push_back({a.username, a.proxyPassword});
  }
  options.probeHosts = {kDetectHost};
  auto started = sandbox::ExitServer::start(options);
  // Fatal assertions cannot be used in a constructor. If the start fails, exit_ stays null and
  // address gives an empty string.
  EXPECT_TRUE(started.server) << started.error;
  exit_ = std::move(started.server);
}

void DetectionWindowFixture::startSignedIn(int ports) {
  storeSignIn();
  beginPort_ = freeLowRange(ports);
  ASSERT_GT(beginPort_, 0);
  sandbox_.stores_->preferences().setText("BeginPort", std::to_string(beginPort_));
  // The range includes its end: 5 ports from 20000 end at 20004.
  sandbox_.stores_->preferences().setText("EndPort", std::to_string(beginPort_ + ports - 1));
  start();
  home().showImportantNotice.set(false);
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() >= 20; }, 30000));
}

void DetectionWindowFixture::armRows(std::size_t count) {
  // The end of a run reloads the proxy list, which is empty until the reply.
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() >= count; }, 30000));
  std::vector<LastIspLineModel> rows;
  for (std::size_t i = 0; i < count; ++i) {
    rows.emplace_back(std::to_string(beginPort_ + static_cast<int>(i)), home().lineList().at(i));
  }
  ASSERT_TRUE(home().armDetection(std::move(rows)));
  QApplication::processEvents();
}

HomeRightProxyListView* DetectionWindowFixture::proxyListPanel() {
  auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
  EXPECT_NE(isp, nullptr);
  return isp ? isp->proxyListPanel() : nullptr;
}

void DetectionWindowFixture::typeInto(QWidget* edit, const QString& text) {
  auto* line = qobject_cast<QLineEdit*>(edit);
  ASSERT_NE(line, nullptr);
  line->setFocus();
  // Selecting all and pressing Backspace empties the field first. Key clicks, unlike setText, also
  // count as edits by the user.
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  QTest::keyClicks(line, text);
}

std::string DetectionWindowFixture::plainIp(const LineModel& line) { return CryptoUtils::brindleDecrypto(line.ip); }

}  // namespace app::testing
