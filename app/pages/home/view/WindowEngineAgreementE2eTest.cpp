// The window and the engine agree after every sequence a customer goes through: forward-all on
// short and long lists, a re-run that fails over working ports, range changes, extraction links,
// frees, sign-out and back. After each, curl through every port of the range reaches exactly the
// line the port-forward list names, and a port the list calls free refuses. The window runs
// offscreen as the executable runs it, with the engine in-process and the stand-in exit behind
// every line, on the default detection settings (accurate, https, the well-known default host).
#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "pages/home/controller/HomeEngineFixture.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/LineExit.h"
#include "pages/home/view/PortAgreement.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/IspDetectionParts.h"
#include "pages/home/view/ispProxy/IspDetectionTableModel.h"
#include "pages/home/view/ispProxy/IspDetectionView.h"
#include "pages/home/view/settings/HomeSettingRightView.h"

namespace app::testing {
namespace {

class WindowEngineAgreementTest : public LineExit, public HomeWindowFixture {
 protected:
  WindowEngineAgreementTest() : HomeWindowFixture(address()) {}

  // Signed in on a free range of that many ports, started, with the notice card closed and
  // the sign-in's today-list load passed (it frees bindings of IPs the account does not hold).
  void startOnRange(int ports) {
    ASSERT_TRUE(exit_);
    config().saveTestFirstGuide();
    storeSignIn();
    // Two spare ports after the range, for the range changes.
    first_ = freeLowRange(ports + 2);
    ASSERT_GT(first_, 0);
    last_ = first_ + ports - 1;
    sandbox_.stores_->preferences().setText("BeginPort", std::to_string(first_));
    sandbox_.stores_->preferences().setText("EndPort", std::to_string(last_));
    start();
    ASSERT_TRUE(waitFor([&] { return !home().lineList().empty() && !home().isLineListLoading(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return sent("/api/get_tl") > 0 && !overlay().loadingShown(); }, 30000));
    home().showImportantNotice.set(false);
    QApplication::processEvents();
  }

  HomeRightProxyListView* proxyList() {
    auto* isp = dynamic_cast<HomeIspProxyView*>(page().modePanel());
    EXPECT_NE(isp, nullptr);
    return isp ? isp->proxyListPanel() : nullptr;
  }

  // The filter as the drop-downs set it, then Search; waits for the new list.
  void searchFor(const std::string& country, const std::string& state, const std::string& city,
                 const std::string& isp) {
    auto& filter = home().searchViewModel;
    filter.selectCountry(country);
    if (!state.empty()) filter.selectState(state);
    if (!city.empty()) filter.selectCity(city);
    if (!isp.empty()) filter.selectIsp(isp);
    const auto before = sent("/api/v2/get_line_list");
    click(proxyList()->list()->searchBar()->searchButton());
    ASSERT_TRUE(waitFor([&] {
      return sent("/api/v2/get_line_list") > before && !home().isLineListLoading() && !home().lineList().empty();
    }, 30000));
  }

  // Right click on the first proxy row, "Forward ALL Port"; the run is armed in the dialog. The
  // end of a run reloads the proxy list, which shows no rows until the reply: the click waits
  // for them, as a user sees them before clicking.
  IspDetectionView* forwardAllByMenu() {
    QTableView* rows = proxyList()->list()->rows();
    EXPECT_TRUE(waitFor([&] { return !home().isLineListLoading() && rows->model()->rowCount() > 0; }, 30000));
    QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, rows->visualRect(rows->model()->index(0, 1)).center());
    EXPECT_TRUE(waitFor([] { return RowContextMenu::current() && RowContextMenu::current()->isVisible(); }));
    RowContextMenu* menu = RowContextMenu::current();
    if (!menu) return nullptr;
    QAction* item = menu->itemAction("Forward ALL Port");
    EXPECT_NE(item, nullptr);
    if (!item) return nullptr;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_TRUE(waitFor([&] { return top<IspDetectionView>() != nullptr; }, 30000));
    return top<IspDetectionView>();
  }

  // Start in the dialog, then the run to its end.
  void runToTheEnd(IspDetectionView* dialog) {
    ASSERT_NE(dialog, nullptr);
    click(dialog->startButton());
    ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 150000));
  }

  // Forward-all over the range and its run, all rows passing.
  void forwardAllPassing() {
    IspDetectionView* dialog = forwardAllByMenu();
    ASSERT_NO_FATAL_FAILURE(runToTheEnd(dialog));
    for (const auto& row : home().pendingLines()) {
      ASSERT_EQ(row.detectState * 10 + row.detectResult, 21) << "port " << row.port << ": " << row.failure;
    }
    dialogs().close(dialogs().top());
  }

  // Forward-all over the list shown now, with Stop pressed while the third row's line is being
  // checked: from that row on, the exit holds every login far longer than a stop may take.
  IspDetectionView* reRunStoppedAtTheThirdRow() {
    const auto held = home().detectRowChanged.watch([this](std::size_t row) {
      // Before the row's binding goes out.
      if (row == 2 && home().pendingLines()[2].detectState == 1) exit_->delayLogins(std::chrono::seconds(30));
    });
    IspDetectionView* dialog = forwardAllByMenu();
    if (dialog) {
      EXPECT_GE(home().pendingLines().size(), 4u);
      click(dialog->startButton());
      EXPECT_TRUE(waitFor([&] { return home().pendingLines()[2].detectState == 1; }, 60000));
      click(dialog->stopButton());
      EXPECT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 20000))
          << "the check under way went on after Stop";
    }
    home().detectRowChanged.unwatch(held);
    exit_->delayLogins(std::chrono::milliseconds(0));
    return dialog;
  }

  std::vector<std::int64_t> states() {
    std::vector<std::int64_t> found;
    for (const auto& row : home().pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
    return found;
  }

  std::set<std::string> plainIpsOfTheRun() {
    std::set<std::string> ips;
    for (const auto& row : home().pendingLines()) ips.insert(CryptoUtils::brindleDecrypto(row.line.ip));
    return ips;
  }

  std::string boundIp(int port) {
    const auto entry = home().portForwards().entry(std::to_string(port));
    return entry && entry->bindIP ? *entry->bindIP : std::string();
  }

  // The check of this test's range, and of extra ports beyond it.
  void expectAgreement(const std::string& after, int extraPorts = 0) {
    const auto disagreements = portDisagreements(home(), first_, last_ + extraPorts);
    EXPECT_TRUE(disagreements.empty()) << "after " << after << ":" << described(disagreements);
  }

  std::string apiUrl(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(apiPort_) + pathAndQuery;
  }

  int first_ = 0;
  int last_ = 0;
};

TEST_F(WindowEngineAgreementTest, ForwardAllOnASevenLineListBindsEachLineOnceAndTheRunPasses) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(10));
  ASSERT_NO_FATAL_FAILURE(searchFor("US", "California", "Los Angeles", "Comcast"));
  ASSERT_EQ(home().lineList().size(), 7u);

  IspDetectionView* dialog = forwardAllByMenu();
  ASSERT_NE(dialog, nullptr);
  // The missing lines' fetch brings the same seven again: each is armed once.
  EXPECT_EQ(home().pendingLines().size(), 7u);
  EXPECT_EQ(plainIpsOfTheRun().size(), 7u);
  EXPECT_EQ(dialog->extractCount()->text(), QStringLiteral("Extract IP: 7"));
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(dialog));
  // The default detection target passes: the stand-in answers it over https, directly and
  // through the line.
  for (const auto& row : home().pendingLines()) {
    EXPECT_EQ(row.detectState * 10 + row.detectResult, 21) << "port " << row.port << ": " << row.failure;
  }
  EXPECT_EQ(home().availableCount(), 7);
  expectAgreement("forward-all on a 7-line list");

  // Forward-all again over the same short list: the lines stay where they are.
  dialogs().close(dialogs().top());
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  EXPECT_EQ(home().pendingLines().size(), 7u);
  expectAgreement("forward-all again on the same list");
}

TEST_F(WindowEngineAgreementTest, ForwardAllOnAFiftyLineListAgrees) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(50));
  ASSERT_GE(home().lineList().size(), 50u);
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  EXPECT_EQ(home().pendingLines().size(), 50u);
  EXPECT_EQ(plainIpsOfTheRun().size(), 50u);
  expectAgreement("forward-all on a 50-line list");
}

TEST_F(WindowEngineAgreementTest, AReRunWithAFailingTargetKeepsTheWorkingPortsAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(5));
  ASSERT_NO_FATAL_FAILURE(searchFor("US", "", "", ""));
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  std::vector<std::string> working;
  for (int port = first_; port <= last_; ++port) working.push_back(boundIp(port));
  expectAgreement("the first run");

  // Other lines, and a target nothing answers: every row of the re-run fails.
  ASSERT_NO_FATAL_FAILURE(searchFor("DE", "", "", ""));
  home().detectHttpController.set("http://");
  home().detectUrlController.set("unreachable.quenby.invalid");
  IspDetectionView* dialog = forwardAllByMenu();
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(dialog));
  IspDetectionTableModel* rows = dialog->table()->rows();
  for (int row = 0; row < rows->rowCount(); ++row) {
    const auto& line = rows->row(row);
    ASSERT_EQ(line.detectState * 10 + line.detectResult, 20) << "port " << line.port;
    const QString why = rows->index(row, 5).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("Local domain name detection failed (Code 101)"))) << why.toStdString();
    const std::string kept = working[static_cast<std::size_t>(std::stoi(line.port) - first_)];
    EXPECT_TRUE(why.endsWith(QStringLiteral("The port keeps its previous IP: ") + QString::fromStdString(kept)))
        << why.toStdString();
  }
  for (int port = first_; port <= last_; ++port) {
    EXPECT_EQ(boundIp(port), working[static_cast<std::size_t>(port - first_)]) << port;
  }
  expectAgreement("a re-run with a failing target over working ports");
}

TEST_F(WindowEngineAgreementTest, AStopDuringAReRunOverBoundPortsKeepsTheirBindings) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(50));
  ASSERT_NO_FATAL_FAILURE(searchFor("US", "", "", ""));
  ASSERT_GE(home().lineList().size(), 50u);
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  std::vector<std::string> before;
  for (int port = first_; port <= last_; ++port) {
    before.push_back(boundIp(port));
    ASSERT_FALSE(before.back().empty()) << port;
  }

  // Other lines; Stop while the third row's line is being checked.
  ASSERT_NO_FATAL_FAILURE(searchFor("DE", "", "", ""));
  IspDetectionView* dialog = reRunStoppedAtTheThirdRow();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::int64_t> expected(home().pendingLines().size(), 30);
  expected[0] = expected[1] = 21;
  EXPECT_EQ(states(), expected);
  // The two rows that passed moved their ports onto the new lines; every other port kept its own.
  for (int port = first_; port <= last_; ++port) {
    const auto index = static_cast<std::size_t>(port - first_);
    const std::string now = index < 2 ? CryptoUtils::brindleDecrypto(home().pendingLines()[index].line.ip) : before[index];
    EXPECT_EQ(boundIp(port), now) << port;
  }
  const QString why = dialog->table()->rows()->index(2, 5).data(Qt::ToolTipRole).toString();
  EXPECT_EQ(why, QStringLiteral("The port keeps its previous IP: ") + QString::fromStdString(before[2]));
  for (const auto& record : sandbox_.recordsOf("/log/error")) {
    EXPECT_EQ(record.formValue("reason").find("Binding cancelled"), std::string::npos) << "a stop is no error";
  }
  expectAgreement("a Stop during a re-run over 50 bound ports");
}

TEST_F(WindowEngineAgreementTest, AStopDuringAReRunLeavesAPortThatWasFreeFree) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(4));
  ASSERT_NO_FATAL_FAILURE(searchFor("US", "", "", ""));
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  home().freePort(std::to_string(first_ + 2));
  ASSERT_TRUE(waitFor([&] { return boundIp(first_ + 2).empty(); }));
  const std::string last = boundIp(last_);

  ASSERT_NO_FATAL_FAILURE(searchFor("DE", "", "", ""));
  IspDetectionView* dialog = reRunStoppedAtTheThirdRow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(states(), (std::vector<std::int64_t>{21, 21, 30, 30}));
  EXPECT_EQ(boundIp(first_ + 2), "");
  EXPECT_TRUE(dialog->table()->rows()->index(2, 5).data(Qt::ToolTipRole).toString().isEmpty());
  EXPECT_EQ(boundIp(last_), last);
  expectAgreement("a Stop during a re-run over a free port");
}

TEST_F(WindowEngineAgreementTest, RangeChangesAcceptedRefusedAndFreeingPortsAgree) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(6));
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  const int oldFirst = first_, oldLast = last_;
  click(topBar().tab(3));
  QApplication::processEvents();
  auto* general = page().modePanel()->findChild<HomeSettingRightView*>();
  ASSERT_NE(general, nullptr);
  const auto use = [&](int begin, int end) {
    general->beginPortField()->setText(QString::number(begin));
    general->endPortField()->setText(QString::number(end));
    click(general->usedButton());
  };

  // Refused: a port of the new range is held by another program. Nothing moves.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, static_cast<quint16>(oldLast + 1)));
  const auto listening = ::engine::processEngine().state().listeningPorts.snapshot();
  use(oldFirst, oldLast + 1);
  ASSERT_TRUE(toastShown("The port you entered is occupied, please change another port to input!"));
  EXPECT_EQ(appConfig().getBeginPort(), std::to_string(oldFirst));
  EXPECT_EQ(appConfig().getEndPort(), std::to_string(oldLast));
  EXPECT_EQ(::engine::processEngine().state().listeningPorts.snapshot(), listening);
  expectAgreement("a refused range");
  other.close();

  // Accepted, growing: every bound port stays.
  use(oldFirst, oldLast + 2);
  ASSERT_TRUE(toastShown("Port Set succeeded"));
  ASSERT_TRUE(waitFor([&] { return appConfig().getEndPort() == std::to_string(oldLast + 2); }));
  last_ = oldLast + 2;
  expectAgreement("a growing range");

  // Shrinking frees the bound ports outside it, once the user agrees to the count asked.
  use(oldFirst + 2, oldLast);
  ASSERT_TRUE(waitFor([&] { return dialogs().top() && dialogs().top()->findChild<QLabel*>("confirmationText"); }));
  EXPECT_EQ(dialogs().top()->findChild<QLabel*>("confirmationText")->text(),
            QString::fromStdString(tr("Bound ports outside the new range will be freed:")) + QStringLiteral(" 2"));
  EXPECT_EQ(appConfig().getBeginPort(), std::to_string(oldFirst)) << "nothing changes before the answer";
  ASSERT_TRUE(waitFor([&] { return !overlay().isVisible(); }));
  shot("settings-range-frees-ports");
  click(dialogs().top()->findChild<QPushButton*>("confirmationConfirm"));
  // Stored once the engine took the range over.
  ASSERT_TRUE(waitFor([&] { return appConfig().getBeginPort() == std::to_string(oldFirst + 2); }, 30000));
  for (int port : {oldFirst, oldFirst + 1}) EXPECT_FALSE(home().portForwards().entry(std::to_string(port))) << port;
  first_ = oldFirst;  // the freed ports are checked too: they refuse now
  last_ = oldLast;
  expectAgreement("a range that freed two bound ports", 2);
}

TEST_F(WindowEngineAgreementTest, ExtractionLinksInsideAndOutsideTheRangeAgree) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(4));
  // The API page's link draws onto the range's first port.
  std::string link = home().searchViewModel.apiUrlController();
  EXPECT_NE(link.find("&port=" + std::to_string(first_) + "&"), std::string::npos) << link;
  link = apiUrl(link.substr(link.find("/v1/ips")));
  const std::string drawn = curl({QString::fromStdString(link)});
  ASSERT_EQ(drawn, "127.0.0.1:" + std::to_string(first_) + "\r\n");
  ASSERT_TRUE(waitFor([&] { return !boundIp(first_).empty(); }, 30000));
  expectAgreement("an extraction link inside the range");

  // A port beyond the range is refused with a reason the script can read; nothing binds.
  const std::string outside = std::to_string(last_ + 1);
  EXPECT_EQ(curl({QString::fromStdString(apiUrl("/v1/ips?num=1&port=" + outside))}),
            "Port " + outside + " is outside the port range " + std::to_string(first_) + "-" +
                std::to_string(last_) + ", please change the port");
  expectAgreement("an extraction link outside the range", 1);
}

TEST_F(WindowEngineAgreementTest, FreeFreeAllSignOutAndSignInAgree) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(4));
  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  home().freePort(std::to_string(first_));
  ASSERT_TRUE(waitFor([&] { return boundIp(first_).empty(); }));
  expectAgreement("Free");
  home().freeAllPort();
  ASSERT_TRUE(waitFor([&] { return boundIp(last_).empty(); }));
  expectAgreement("Free All");

  ASSERT_NO_FATAL_FAILURE(forwardAllPassing());
  login().logout();
  ASSERT_TRUE(waitFor([&] { return !login().isLogin() && boundIp(first_).empty(); }, 30000));
  expectAgreement("sign-out");
  while (dialogs().top()) dialogs().close(dialogs().top());
  login().loginEmailController.set(QString::fromLatin1(kDemoUser));
  login().loginPasswordController.set(QString::fromLatin1(kDemoPassword));
  login().login();
  ASSERT_TRUE(waitFor([&] { return login().isLogin() && home().ipsNumber() > 0 && !overlay().loadingShown(); }, 30000));
  expectAgreement("sign-in");
}

// The card shows the IP balance the service holds; the static card its static IPs.
class BalanceCardsTest : public WindowEngineAgreementTest {
 protected:
  std::int64_t serviceIps() { return sandbox_.api().data().account(kDemoUser)->ipNum; }
  std::int64_t serviceStaticIps() {
    std::int64_t total = 0;
    for (const auto& package : sandbox_.api().data().staticStock().packages(kDemoUser)) total += package.balance;
    return total;
  }
  // Waits for the card to show the service's figure, and says what it showed otherwise.
  void expectIpCard(const std::string& after) {
    const bool equal = waitFor([&] { return home().ipsNumber() == serviceIps() && !overlay().loadingShown(); }, 30000);
    EXPECT_TRUE(equal) << "after " << after << ": the card shows " << home().ipsNumber() << ", the service holds "
                       << serviceIps();
    if (auto* card = page().findChild<HomeRightTopView*>(); card && equal) {
      EXPECT_EQ(card->ipsNumberLabel()->text().toLongLong(), serviceIps()) << after;
    }
  }
  void expectStaticCard(const std::string& after) {
    const auto shown = [&] { return home().longProxyViewModel.staticInfo().total_balance.value_or(-1); };
    EXPECT_TRUE(waitFor([&] { return shown() == serviceStaticIps(); }, 30000))
        << "after " << after << ": the static card shows " << shown() << ", the service holds " << serviceStaticIps();
  }
  bool bindStatic(const std::string& port, const LineModel& line) {
    std::optional<bool> bound;
    home().longProxyViewModel.setPortSession(port, HomeLongProxyViewModel::kFromStaticList,
                                             {.isLoading = true, .lineModel = line, .done = [&](bool ok) { bound = ok; }});
    EXPECT_TRUE(waitFor([&] { return bound.has_value(); }, 30000));
    return bound.value_or(false);
  }
};

TEST_F(BalanceCardsTest, TheCardsShowTheServicesFiguresAfterEveryActionThatSpendsOrReturns) {
  ASSERT_NO_FATAL_FAILURE(startOnRange(4));
  expectIpCard("the sign-in");

  // A script's extraction through the API page's link, of a line the account has not taken yet.
  const auto unchanged = serviceIps();
  home().searchViewModel.selectCountry("DE");
  ASSERT_TRUE(waitFor([&] { return home().searchViewModel.apiUrlController().find("country=DE") != std::string::npos; }));
  std::string link = home().searchViewModel.apiUrlController();
  link = apiUrl(link.substr(link.find("/v1/ips")));
  ASSERT_FALSE(curl({QString::fromStdString(link)}).empty());
  ASSERT_TRUE(waitFor([&] { return !boundIp(first_).empty(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return serviceIps() < unchanged; }, 30000)) << "the extraction spent nothing";
  expectIpCard("an extraction");
  home().searchViewModel.selectCountry("");

  // A redeem code.
  home().cdkController.set("SANDBOX-CDK");
  home().exchangeCdk();
  ASSERT_TRUE(toastShown("Exchange successfully"));
  expectIpCard("a redeem code");

  // A transfer made on the web site: the window learns of it when the user comes back.
  ASSERT_TRUE(sandbox_.api().data().setBalance(kDemoUser, serviceIps() - 5, 0));
  QEvent away(QEvent::WindowDeactivate);
  QApplication::sendEvent(&window(), &away);
  QEvent back(QEvent::WindowActivate);
  QApplication::sendEvent(&window(), &back);
  expectIpCard("a transfer on the web site");

  // A run of four with one line the exit refuses: three bindings spent, the failed IP returned.
  // The service hears of each binding late, after the run's end has asked for the balance.
  sandbox::ScriptedReply late;
  late.delay = std::chrono::milliseconds(1500);
  late.times = 4;
  sandbox_.api().script("/api/put_tl", late);
  exit_->refuseIps({CryptoUtils::brindleDecrypto(home().lineList().at(1).ip)});
  IspDetectionView* dialog = forwardAllByMenu();
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(dialog));
  exit_->refuseIps({});
  ASSERT_TRUE(waitFor([&] { return sent("/check/return") == 1; }));
  expectIpCard("a detection run's end and its return");
  dialogs().close(dialogs().top());

  // A static take, then its renewal.
  auto& statics = home().longProxyViewModel;
  ASSERT_TRUE(waitFor([&] { return !statics.staticList().empty() && statics.staticInfo().total_balance; }, 30000));
  expectStaticCard("the sign-in");
  const LineModel line = statics.staticList().front();
  ASSERT_TRUE(bindStatic(std::to_string(last_), line));
  expectStaticCard("a static take");
  const std::string ip = CryptoUtils::brindleDecrypto(line.ip);
  ASSERT_TRUE(waitFor([&] {
    const auto& used = statics.usedList();
    return std::any_of(used.begin(), used.end(), [&](const UsedListModel& u) { return u.ip == ip; });
  }, 30000));
  const auto& used = statics.usedList();
  const auto taken = *std::find_if(used.begin(), used.end(), [&](const UsedListModel& u) { return u.ip == ip; });
  bool renewed = false;
  statics.renewOrRecharge({ip, std::to_string(taken.id), taken.expired.value_or(0), taken.country},
                          [&] { renewed = true; });
  ASSERT_TRUE(waitFor([&] { return renewed; }, 30000));
  expectStaticCard("a renewal");
  expectAgreement("the walk");
}

}  // namespace
}  // namespace app::testing
