// The home controller's detection runs: forward-all with its balance gate, arming the
// detection dialog, the run that binds its rows one after another and tests each, the
// re-test of failed rows on fresh lines, the reports of every row and the return of the
// balance of the lines that failed.
#include <QTimer>

#include <algorithm>

#include "CryptoUtils.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/DetectHost.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/UnixTime.h"
#include "utils/store/AppStores.h"
#include "utils/PlainText.h"

namespace app {
namespace {

bool failedRow(const LastIspLineModel& row) { return row.detectState == 2 && row.detectResult == 0; }

template <class T>
void appendDistinct(std::vector<T>& list, const T& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// One pass over the rows of pendingLines: the run of Start, or a re-test of the rows that
// failed. It owns its rows (indexes fixed when it starts) and the IPs it returns.
struct HomePageController::DetectionPass {
  bool retest = false;
  std::vector<std::size_t> rows;
  std::size_t next = 0;
  std::vector<OwedRefund> failed;
};

// ---- the balance ----

void HomePageController::getIpsNumber(bool isLoading, bool isShowSuccessLoading,
                                      std::function<void(std::optional<int>)> done) {
  if (!signedInOrLogin() || !request) {
    if (done) done(0);
    return;
  }
  auto answered = std::make_shared<std::optional<int>>();
  request->getIpsNumberRequest(
      isLoading,
      [this, answered, isLoading, isShowSuccessLoading](std::int64_t number) {
        *answered = static_cast<int>(number);
        ipsNumber.set(static_cast<int>(number));
        if (isLoading && isShowSuccessLoading) {
          toast(ToastKind::success, "The number of remaining IPs was successfully obtained");
        }
      },
      // A failed query is no balance of 0: the request layer has shown why it failed.
      [answered, done](std::int64_t) {
        if (done) done(*answered);
      });
}

void HomePageController::refreshBalances() {
  if (!stores_.config().getIsLogin()) return;
  getIpsNumber();
  longProxyViewModel.reloadPackages();
  getGlobalBalance();
}

int HomePageController::portCount() const {
  const auto begin = parseSeconds(stores_.config().getBeginPort()).value_or(0);
  const auto end = parseSeconds(stores_.config().getEndPort()).value_or(0);
  return static_cast<int>(end - begin + 1);
}

void HomePageController::getExtractedIpsNumber() {
  extractableIpsNumber.set(std::min(ipsNumber(), portCount()));
}

std::string HomePageController::payUrl(bool forStatic) const {
  const auto stored = stores_.config().getLoginModel();
  if (!stored || !stored->pay_url) return "";
  return forStatic ? stored->pay_url->static_.value_or("") : stored->pay_url->isp;
}

void HomePageController::withIpBalance(std::function<void()> enough) {
  getIpsNumber(true, false, [this, enough = std::move(enough)](std::optional<int> balance) {
    if (!balance) return;
    if (*balance < 1) {
      if (const auto dialogs = alerts()) dialogs->showPromptRechargeAlert(payUrl(false));
      return;
    }
    enough();
  });
}

// ---- forward-all ----

void HomePageController::forwardAllPortFromMenu() {
  logOperate("click_forward_all_port");
  withIpBalance([this] {
    // After the menu has closed and the frame is drawn.
    QTimer::singleShot(0, this, [this] {
      getExtractedIpsNumber();
      startForwardAllPort();
    });
  });
}

void HomePageController::startForwardAllPort() {
  if (isDetecting()) return reopenRunningDetection();
  const int start = static_cast<int>(parseSeconds(stores_.config().getBeginPort()).value_or(0));
  const int ports = portCount();
  if (ipsNumber() < ports) {
    const auto dialogs = alerts();
    if (!dialogs) return;
    dialogs->showOpenAllPortIpInsufficientAlert([this, start] { forwardAllPortRequest(ipsNumber(), start); },
                                               ipsNumber(), ports);
    return;
  }
  forwardAllPortRequest(ports, start);
}

void HomePageController::forwardAllPortRequest(int count, int startPort) {
  if (count < 1) return;
  const auto shown = lineList();
  const LineRows usable = linesForRun(shown, count, startPort);
  if (usable.size() >= static_cast<std::size_t>(count)) return goForwardAllPort(startPort, usable);
  const int missing = count - static_cast<int>(usable.size());
  getLineListRequest(true, missing, {},
                     [this, shown, count, startPort](const std::optional<LineRows>& fetched) {
                       // The request layer has shown why the fetch failed; no dialog opens.
                       if (!fetched) return;
                       LineRows lines = *fetched;
                       lines.insert(lines.end(), shown.begin(), shown.end());
                       goForwardAllPort(startPort, linesForRun(lines, count, startPort));
                     });
}

// A fetch may bring lines the shown list holds already, and a line may be bound elsewhere: a
// run binds each line once, and never to a second port while another one carries it.
HomePageController::LineRows HomePageController::linesForRun(const LineRows& candidates, int count,
                                                             int startPort) const {
  const auto ofTheRun = [&](const std::string& port) {
    const auto number = parseSeconds(port);
    return number && *number >= startPort && *number < startPort + count;
  };
  std::vector<std::string> taken;
  for (const auto& entry : portForwards_.list()) {
    if (isBound(entry) && !ofTheRun(entry.port)) taken.push_back(*entry.bindIP);
  }
  LineRows lines;
  for (const auto& line : candidates) {
    if (lines.size() >= static_cast<std::size_t>(count)) break;
    const std::string ip = decipheredOrEmpty(line.ip);
    if (ip.empty() || std::find(taken.begin(), taken.end(), ip) != taken.end()) continue;
    taken.push_back(ip);
    lines.push_back(line);
  }
  return lines;
}

void HomePageController::goForwardAllPort(int startPort, const LineRows& lines) {
  std::vector<LastIspLineModel> rows;
  rows.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) rows.emplace_back(std::to_string(startPort + static_cast<int>(i)), lines[i]);
  armDetection(std::move(rows));
}

// ---- the detection dialog's rows ----

bool HomePageController::armDetection(std::vector<LastIspLineModel> rows, BoolDone finished) {
  // Replacing the rows of an active run would lose its counters and the IPs it returns.
  if (isDetecting()) {
    reopenRunningDetection();
    return false;
  }
  if (auto replaced = std::exchange(armedRowsFinished_, std::move(finished))) replaced(false);
  const bool several = rows.size() > 1;
  heldLineIps_.clear();
  for (const auto& row : rows) heldLineIps_.push_back(decipheredOrEmpty(row.line.ip));
  pendingLines.set(std::move(rows));
  isCancelDetection = false;
  startEnabled.set(true);
  detectPhase = 0;
  if (!stores_.config().getTestFirstGuide()) showTestStartGuide.set(true);
  stopEnabled.set(several);
  availableCount.set(0);
  unavailableCount.set(0);
  failedIps.clear();
  if (const auto dialogs = alerts()) dialogs->showIPExtractionDetection();
  return true;
}

void HomePageController::reopenRunningDetection() {
  if (const auto dialogs = alerts()) dialogs->showIPExtractionDetection();
}

void HomePageController::startExtraction() {
  if (!startEnabled() || pendingLines().empty() || isDetecting()) return;
  if (!isDetectHost(detectUrlController())) {
    return toastInfo("The domain name you entered is not in the correct format, please try again!");
  }
  // Off before anything else: a second press finds it off and starts nothing.
  startEnabled.set(false);
  batchISPExtraction();
  addDetectUrl();
}

void HomePageController::stopDetection() {
  if (!stopEnabled() || !isDetecting()) return;
  isCancelDetection = true;
  stopEnabled.set(false);
  if (!rowUnderTest_) return;
  // The row under test shows at once that it stops; the engine ends its line check, and the
  // port keeps the binding it had.
  const std::size_t index = *rowUnderTest_;
  pendingLines.update([&](std::vector<LastIspLineModel>& rows) { rows[index].isStopping = true; });
  detectRowChanged.set(index);
  stopChecksUnderWay(pendingLines()[index].port);
}

bool HomePageController::canExtractAgain() const {
  const auto& rows = pendingLines();
  return !rows.empty() && !isDetecting() && std::any_of(rows.begin(), rows.end(), failedRow);
}

void HomePageController::batchISPExtraction() {
  if (isDetecting() || pendingLines().empty()) return;
  auto pass = std::make_shared<DetectionPass>();
  for (std::size_t i = 0; i < pendingLines().size(); ++i) pass->rows.push_back(i);
  beginPass();
  continuePass(pass);
}

void HomePageController::extractFailedAgain() {
  if (!canExtractAgain()) return;
  if (lineList().empty()) return toastInfo("Line is refreshing");
  auto pass = std::make_shared<DetectionPass>();
  pass->retest = true;
  for (std::size_t i = 0; i < pendingLines().size(); ++i) {
    if (failedRow(pendingLines()[i])) pass->rows.push_back(i);
  }
  isCancelDetection = false;
  stopEnabled.set(true);
  failedIps.clear();
  beginPass();
  continuePass(pass);
}

void HomePageController::beginPass() {
  isDetecting.set(true);
  detectPhase = 1;
  sendOwedRefunds();
}

void HomePageController::setRowState(std::size_t index, std::int64_t state, std::optional<std::int64_t> result,
                                     const std::optional<LineModel>& line) {
  pendingLines.update([&](std::vector<LastIspLineModel>& rows) {
    auto& row = rows[index];
    row.detectState = state;
    if (result) row.detectResult = *result;
    if (line) row.line = *line;
  });
  detectRowChanged.set(index);
}

// A loop: each binding answers through the event loop, so no call depth grows with the rows.
void HomePageController::continuePass(std::shared_ptr<DetectionPass> pass) {
  if (pass->next >= pass->rows.size()) return finishPass(pass);
  if (isCancelDetection) {
    stopUntested(*pass);
    return finishPass(pass);
  }
  const std::size_t index = pass->rows[pass->next++];
  std::optional<LineModel> line = pendingLines()[index].line;
  if (pass->retest) {
    line = freshLine();
    // Fewer fresh lines than failed rows: the rest keep their result.
    if (!line) return finishPass(pass);
    heldLineIps_.push_back(decipheredOrEmpty(line->ip));
  }
  setRowState(index, 1, std::nullopt, std::nullopt);
  const std::string port = pendingLines()[index].port;
  rowUnderTest_ = index;
  bindPort(port, SetPortType::formProxyList, {line, {}, {}}, false,
           [this, pass, index, port, line = *line](const BindingOutcome& outcome) {
             rowUnderTest_.reset();
             if (outcome.code == BindingOutcome::kStopped) {
               onStopped(*pass, index, port, line);
             } else if (pass->retest) {
               onRetested(*pass, index, port, line, outcome);
             } else {
               onTested(*pass, index, port, line, outcome);
             }
             continuePass(pass);
           });
}

void HomePageController::onStopped(DetectionPass& pass, std::size_t index, const std::string& port,
                                   const LineModel& line) {
  // Its line was drawn but never bound: it goes back to the balance like a failed one.
  stopRow(index);
  const std::string ip = decipheredOrEmpty(line.ip);
  failedIps.push_back(ip);
  pass.failed.push_back({ip, port});
}

std::string HomePageController::keptIpOf(const std::string& port) const {
  const auto entry = portForwards_.entry(port);
  return entry && isBound(*entry) ? *entry->bindIP : std::string();
}

void HomePageController::noteFailure(std::size_t index, const BindingOutcome& outcome) {
  const std::string kept = keptIpOf(pendingLines()[index].port);
  pendingLines.update([&](std::vector<LastIspLineModel>& rows) {
    rows[index].failureCode = outcome.code;
    rows[index].failure = outcome.reason;
    rows[index].keptIp = kept;
  });
}

void HomePageController::stopRow(std::size_t index) {
  const std::string kept = keptIpOf(pendingLines()[index].port);
  pendingLines.update([&](std::vector<LastIspLineModel>& rows) { rows[index].keptIp = kept; });
  setRowState(index, 3, std::nullopt, std::nullopt);
}

void HomePageController::onTested(DetectionPass& pass, std::size_t index, const std::string& port,
                                  const LineModel& line, const BindingOutcome& outcome) {
  const bool bound = outcome.bound;
  if (!bound) noteFailure(index, outcome);
  if (bound) {
    setRowState(index, 2, 1, std::nullopt);
    availableCount.set(availableCount() + 1);
  } else {
    setRowState(index, 2, 0, std::nullopt);
    unavailableCount.set(unavailableCount() + 1);
    const std::string ip = decipheredOrEmpty(line.ip);
    failedIps.push_back(ip);
    pass.failed.push_back({ip, port});
    checkUnavailableRequest(pendingLines()[index]);
  }
  logExtraction(bound);
}

void HomePageController::onRetested(DetectionPass& pass, std::size_t index, const std::string& port,
                                    const LineModel& line, const BindingOutcome& outcome) {
  if (!outcome.bound) {
    noteFailure(index, outcome);
    // The row keeps its old line; the new one is returned.
    setRowState(index, 2, 0, std::nullopt);
    const std::string ip = decipheredOrEmpty(line.ip);
    failedIps.push_back(ip);
    pass.failed.push_back({ip, port});
    return;
  }
  setRowState(index, 2, 1, line);
  availableCount.set(availableCount() + 1);
  unavailableCount.set(unavailableCount() - 1);
}

void HomePageController::stopUntested(const DetectionPass& pass) {
  if (!pass.retest) {
    for (std::size_t i = 0; i < pendingLines().size(); ++i) {
      if (pendingLines()[i].detectState == 0) stopRow(i);
    }
    return;
  }
  // Only the rows this re-test has not reached: a row that failed again keeps its result.
  for (std::size_t k = pass.next; k < pass.rows.size(); ++k) stopRow(pass.rows[k]);
}

// A line of the proxy list that no row of this set has held and no port relays: a failed row
// never moves onto a line bound elsewhere, nor onto one that failed already.
std::optional<LineModel> HomePageController::freshLine() const {
  std::vector<std::string> taken = heldLineIps_;
  for (const auto& entry : portForwards_.list()) {
    if (isBound(entry)) taken.push_back(*entry.bindIP);
  }
  for (const auto& line : lineList()) {
    const std::string ip = decipheredOrEmpty(line.ip);
    if (!ip.empty() && std::find(taken.begin(), taken.end(), ip) == taken.end()) return line;
  }
  return std::nullopt;
}

void HomePageController::finishPass(std::shared_ptr<DetectionPass> pass) {
  getLineListRequest();
  getIpsNumber();
  isDetecting.set(false);
  detectPhase = 2;
  testRecordLines.set(pendingLines());
  testRecordAvailableCount.set(availableCount());
  for (const auto& refund : pass->failed) appendDistinct(owedRefunds_, refund);
  sendOwedRefunds();
  if (pass->retest) return;
  const auto& rows = pendingLines();
  const bool allPassed = !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const LastIspLineModel& row) {
    return row.detectState == 2 && row.detectResult == 1;
  });
  if (auto finished = std::exchange(armedRowsFinished_, nullptr)) finished(allPassed);
}

// ---- reports and the balance return ----

void HomePageController::logExtraction(bool passed) {
  if (!request) return;
  const std::string host = detectUrlController();
  const bool defaultHost = host == kFirstDefaultHost || host == kSecondDefaultHost;
  // The log's check type is the inverse of the binding's: "1" for the rapid mode.
  request->logExtract(extractType() == 0 ? "1" : "0", passed ? "1" : "0", defaultHost ? "0" : "1", host);
}

void HomePageController::checkUnavailableRequest(const LastIspLineModel& row) {
  const auto& line = row.line;
  const std::string area = searchViewModel.countryController() + "-" + searchViewModel.stateController() + "-" +
                           searchViewModel.cityController();
  const FormData form{{"area", area},
                      {"port", row.port},
                      {"sn", line.sn},
                      {"server", line.server},
                      {"ip", line.ip},
                      {"forward", line.forward},
                      {"sync", "1"},
                      {"operator", line.operator_.value_or("")},
                      {"pool_tag", line.pool_tag.value_or("")},
                      {"check_url", detectUrlController()},
                      {"check_type", std::to_string(extractType())},
                      {"linetype", "0"}};
  postPc("/v2/log/unavailable", form, false, {});
}

void HomePageController::checkReturnRequest(const std::string& ips, std::function<void()> callback,
                                            std::function<void(bool)> done) {
  auto accepted = std::make_shared<bool>(false);
  postPc(
      "/check/return", FormData{{"ips", ips}}, false,
      [accepted, callback = std::move(callback)](const boost::json::value&) {
        *accepted = true;
        if (callback) callback();
      },
      [accepted, done = std::move(done)](const boost::json::value&) {
        if (done) done(*accepted);
      });
}

bool HomePageController::stillRelays(const OwedRefund& refund) const {
  // A free under way may still fail: its outcome decides (it sends the returns again).
  if (frees_.owes(refund.port) || frees_.freeUnderWay(refund.port)) return true;
  const auto& list = portForwards_.list();
  return std::any_of(list.begin(), list.end(),
                     [&](const PortForwardModel& entry) { return isBound(entry) && *entry.bindIP == refund.ip; });
}

void HomePageController::sendOwedRefunds() {
  if (refundInFlight_) return;
  std::vector<OwedRefund> sending;
  for (const auto& refund : owedRefunds_) {
    // A port still relays this line: it is in use, and so not returned (yet).
    if (!stillRelays(refund)) sending.push_back(refund);
  }
  if (sending.empty()) return;
  std::vector<std::string> ips;
  for (const auto& refund : sending) appendDistinct(ips, refund.ip);
  refundInFlight_ = true;
  checkReturnRequest(
      joined(ips),
      [this, sending, ips] {
        // The balance went up by what was returned.
        getIpsNumber();
        for (const auto& refund : sending) {
          owedRefunds_.erase(std::remove(owedRefunds_.begin(), owedRefunds_.end(), refund), owedRefunds_.end());
        }
        // Only what was returned: a later run's failed IPs stay listed.
        for (const auto& ip : ips) failedIps.erase(std::remove(failedIps.begin(), failedIps.end(), ip), failedIps.end());
      },
      [this](bool accepted) {
        refundInFlight_ = false;
        // IPs that failed while this return was under way; after a refusal they wait.
        if (accepted) sendOwedRefunds();
      });
}

}  // namespace app
