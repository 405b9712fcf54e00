// The static road in one process: the static view model of the home controller takes a static
// IP at the stand-in service and binds it in the host's real engine; curl reaches a loopback
// target through the port and the stand-in exit, which relays a static IP only for its holder;
// a restart of the application binds it again. A static IP taken as a direct connection is
// reached by curl with the credentials copied from its row menu, straight at the exit.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "ExitUserName.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

using testing::curl;
using testing::TargetServer;
using testing::waitFor;

class HomeLongProxyE2eTest : public testing::HomeEngineFixture {
 public:
  // The clipboard needs a GUI application, made before the fixture would make a plain one.
  static void SetUpTestSuite() { testApplication<QGuiApplication>(); }

 protected:
  bool bind(HomeLongProxyViewModel& vm, const std::string& port, const LineModel& line) {
    std::optional<bool> bound;
    vm.setPortSession(port, HomeLongProxyViewModel::kFromStaticList,
                      {.isLoading = true, .lineModel = line, .done = [&](bool ok) { bound = ok; }});
    EXPECT_TRUE(waitFor([&] { return bound.has_value(); }, 30000));
    return bound.value_or(false);
  }
  std::string through(const std::string& port, int targetPort) {
    return curl({"--socks5-hostname", QString::fromStdString("127.0.0.1:" + port),
                 QStringLiteral("http://127.0.0.1:%1/").arg(targetPort)});
  }
  static bool engineBound(int port) {
    const auto session = engine::processEngine().session(port);
    return session && session->isBound();
  }
};

TEST_F(HomeLongProxyE2eTest, TakesBindsRelaysWithTheStaticUserNameAndComesBackAfterARestart) {
  TargetServer target(0);
  const int begin = testing::freeRange(5, 24000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin);
  const std::string port = std::to_string(begin + 2);

  // Sign in: the static tab loads its list, balances and packages and picks a country and a
  // package.
  auto& home = startApplication();
  auto& vm = home.longProxyViewModel;
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1 && engine::processEngine().apiPort() == apiPort_; }, 30000));
  ASSERT_TRUE(waitFor([&] {
    return home.searchViewModel.longValidityController() == "30 Days" && !vm.staticList().empty() &&
           !home.isStaticListLoading() && vm.staticInfo().total_balance.has_value();
  }, 30000));
  EXPECT_EQ(home.searchViewModel.longCountryController(), "United States");
  EXPECT_EQ(home.searchViewModel.longValidityBalance(), 3);

  // Forward a static line to a port.
  const LineModel line = vm.staticList().front();
  const std::string ip = CryptoUtils::brindleDecrypto(line.ip);
  ASSERT_TRUE(bind(vm, port, line)) << (records("/log/error").empty() ? "" : records("/log/error").back().formValue("reason"));
  ASSERT_EQ(records("/api/v3/put_static").size(), 1u);
  EXPECT_TRUE(staticStock_->holds("demo", ip));
  ASSERT_TRUE(engineBound(begin + 2));
  EXPECT_EQ(engine::processEngine().session(begin + 2)->Sn, "static");
  EXPECT_EQ(entry(port)->type.value_or(-1), 4);
  EXPECT_EQ(entry(port)->bindIP.value_or(""), ip);

  exit_->log().clear();
  EXPECT_EQ(through(port, target.port()), "hello-e2e");
  const auto logins = exit_->log().logins();
  ASSERT_EQ(logins.size(), 1u);
  const std::string session = stores_->config().getLoginModel()->session_id.value_or("?");
  EXPECT_EQ(logins.front().userName, "demo-static-UnitedStates-" + session + "-86400-" + ip + "-1");
  EXPECT_TRUE(logins.front().accepted);
  EXPECT_EQ(logins.front().target, "127.0.0.1:" + std::to_string(target.port()));

  // A take the service refuses binds nothing.
  for (std::int64_t id : {201, 202}) staticStock_->setPackageBalance("demo", id, 0);
  const std::string refusedPort = std::to_string(begin + 3);
  ASSERT_FALSE(bind(vm, refusedPort, vm.staticList().back()));
  EXPECT_NE(std::find(ui_.events.begin(), ui_.events.end(), "toast:Insufficient static IP balance, please recharge"),
            ui_.events.end());
  EXPECT_FALSE(engineBound(begin + 3)) << "the engine was not called";
  EXPECT_EQ(entry(refusedPort)->type.value_or(-1), 0);

  // A binding the engine refuses (its check through an exit that is not there fails) leaves no
  // record, and the engine lets the port go again.
  staticStock_->setPackageBalance("demo", 201, 1);
  LineModel unreachable = vm.staticList().back();
  unreachable.forward = CryptoUtils::brindleEncrypto("127.0.0.1:" + std::to_string(testing::freePort()));
  ASSERT_FALSE(bind(vm, refusedPort, unreachable));
  EXPECT_EQ(entry(refusedPort)->type.value_or(-1), 0);
  EXPECT_TRUE(waitFor([&] { return !engineBound(begin + 3); }, 10000));

  // The next run: the engine holds no session for the port; the stored record brings it back
  // without a new take.
  endApplication();
  engine::processEngine().freePort(begin + 2);
  EXPECT_EQ(through(port, target.port()), "");
  auto& next = startApplication();
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1; }, 30000));
  ASSERT_TRUE(waitFor([&] { return engineBound(begin + 2); }, 30000));
  EXPECT_EQ(through(port, target.port()), "hello-e2e");
  EXPECT_EQ(next.portForwards().entry(port)->type.value_or(-1), 4);
  EXPECT_EQ(records("/api/v3/put_static").size(), 3u) << "the restore took nothing";
}

TEST_F(HomeLongProxyE2eTest, TheCopiedDirectConnectionTakesCurlThroughTheCopiedAddressToTheTakenIp) {
  TargetServer target(0);
  const int begin = testing::freeRange(5, 24000);
  ASSERT_GT(begin, 0);
  storePreviousRun(begin);
  stores_->config().saveStaticDirectConnectionFormat(3);
  auto& home = startApplication();
  auto& vm = home.longProxyViewModel;
  ASSERT_TRUE(waitFor([&] { return signIn_.signedIn == 1; }, 30000));
  ASSERT_TRUE(waitFor([&] {
    return home.searchViewModel.longValidityController() == "30 Days" && !vm.staticList().empty() &&
           !home.isStaticListLoading();
  }, 30000));

  // The row menu's "Direct connection" on a static-list line takes it and copies its line.
  const LineModel line = vm.staticList().front();
  const std::string ip = CryptoUtils::brindleDecrypto(line.ip);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));
  home.menuViewModel.extractStaticDirectConnection(line, HomeLongProxyViewModel::kFromStaticList, std::nullopt);
  ASSERT_TRUE(waitFor([&] { return clipboard->text() != QStringLiteral("before"); }, 30000));
  EXPECT_TRUE(staticStock_->holds("demo", ip));
  // account:password@host:port
  const QString copied = clipboard->text();
  const qsizetype at = copied.lastIndexOf(QLatin1Char('@'));
  ASSERT_GT(at, 0) << copied.toStdString();
  const QString credentials = copied.left(at);
  const QString address = copied.mid(at + 1);
  EXPECT_EQ(address.toStdString(), exit_->address()) << "the copied address is the IP's forward address";

  exit_->log().clear();
  const QString page = QStringLiteral("http://127.0.0.1:%1/").arg(target.port());
  EXPECT_EQ(curl({"--socks5-hostname", address, "-U", credentials, page}), "hello-e2e");
  auto logins = exit_->log().logins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins.front().accepted);
  ASSERT_TRUE(logins.front().parsed);
  EXPECT_EQ(logins.front().parsed->kind, sandbox::ExitLineKind::Direct);
  EXPECT_EQ(logins.front().parsed->account, "demo");
  EXPECT_EQ(logins.front().parsed->field("Ip"), ip);
  EXPECT_EQ(logins.front().target, "127.0.0.1:" + std::to_string(target.port()));

  // Another password, or the credentials once the IP is given back, open nothing.
  const QString account = credentials.left(credentials.indexOf(QLatin1Char(':')));
  EXPECT_EQ(curl({"--socks5-hostname", address, "-U", account + QStringLiteral(":wrong"), page}), "");
  const auto used = staticStock_->used("demo");
  ASSERT_EQ(used.size(), 1u);
  ASSERT_TRUE(staticStock_->release("demo", used.front().id));
  EXPECT_EQ(curl({"--socks5-hostname", address, "-U", credentials, page}), "");
  logins = exit_->log().logins();
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_FALSE(logins[1].accepted);
  EXPECT_FALSE(logins[2].accepted);
}

}  // namespace
}  // namespace app
