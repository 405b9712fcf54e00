// The home controller's side of port binding: binding rows to local ports through the engine,
// stopping a binding's check, freeing, the clean-up after today-list loads, the restore after
// sign-in, the expiry of static bindings, the engine's start and the bindings of the
// extraction endpoints.
#include <boost/json/parse.hpp>

#include <QPointer>

#include "CryptoUtils.h"
#include "http/HttpRequest.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/EngineReply.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/UnixTime.h"
#include "plugin/EngineApiAccess.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/ClipboardUtil.h"
#include "utils/Logger.h"
#include "utils/store/AppStores.h"

namespace app {
namespace {

std::optional<std::string> textMember(const boost::json::object& object, const char* key) {
  const auto* value = object.if_contains(key);
  if (!value || !value->is_string()) return std::nullopt;
  return std::string(value->as_string());
}

// The expiry of a static binding: its entry in the used list, else what the binding kept.
std::optional<std::int64_t> staticExpiry(const PortForwardModel& entry, const std::vector<UsedListModel>& usedList) {
  std::string ip;
  std::optional<std::int64_t> fallback;
  if (entry.type == 4 && entry.lineModel) {
    ip = decipheredOrEmpty(entry.lineModel->ip);
    fallback = entry.lineModel->expireTime;
  } else if (entry.type == 5 && entry.usedListModel) {
    ip = entry.usedListModel->ip;
    fallback = entry.usedListModel->expired;
  }
  const auto found = std::find_if(usedList.begin(), usedList.end(), [&](const auto& used) { return used.ip == ip; });
  if (found != usedList.end() && found->expired) return found->expired;
  return fallback;
}

// Why an engine call of a port did not do its work: the transport's failure, the engine's
// message or an unreadable answer.
std::string engineFailure(const std::optional<std::string>& body, const std::optional<EngineReply>& reply,
                          const NetError& error) {
  if (!body) return error.message;
  return reply ? reply->msg : NetError::badResponse().message;
}

}  // namespace

// ---- binding ----

void HomePageController::setPortSession(const std::string& port, SetPortType origin, const BindingSource& source,
                                        bool isLoading, BoolDone done) {
  bindPort(port, origin, source, isLoading, [done = std::move(done)](const BindingOutcome& outcome) {
    if (done) done(outcome.bound);
  });
}

void HomePageController::bindPort(const std::string& port, SetPortType origin, const BindingSource& source,
                                  bool isLoading, BindingDone done) {
  auto binding = PortBindingForm::build(port, source, userName(), deviceIdentifier(), detectionForBinding());
  const bool overlay = isLoading && origin != SetPortType::formProxyList;
  if (overlay) {
    if (const auto t = toaster()) t->showLoading();
  }
  const std::string checkId = frees_.bindingStarted(port);
  // The check's name goes to the engine alone: the binding form is also what error reports
  // carry.
  FormData form = binding.form;
  form.emplace_back("check_id", checkId);
  engine_.post(
      "/api/set_port_session", form,
      [this, port, checkId, origin, source, binding, isLoading, done](const auto& body, const NetError& error) {
        if (isLoading && origin != SetPortType::formProxyList) {
          if (const auto t = toaster()) t->dismissLoading();
        }
        const BindingOutcome outcome = onBindingReply(origin, binding, isLoading, body, error);
        frees_.bindingEnded(checkId, outcome.bound);
        // Bound is bound, also after a Stop: its check had passed before the stop reached the
        // engine, and the list shows what the port relays.
        if (outcome.bound) recordBinding(port, origin, source, binding, isLoading);
        if (!body) releaseInEngine(port);
        if (done) done(outcome);
      },
      HttpRequest::settings().engineBindingTimeoutMs);
}

HomePageController::BindingOutcome HomePageController::onBindingReply(SetPortType origin, const PortBindingForm& binding,
                                                                      bool isLoading,
                                                                      const std::optional<std::string>& body,
                                                                      const NetError& error) {
  const bool userStarted = origin != SetPortType::formProxyList;
  const std::optional<EngineReply> reply = body ? EngineReply::read(*body) : std::nullopt;
  if (!reply) {
    const NetError failure = body ? NetError::badResponse() : error;
    logError(failure.message, binding.form);
    if (userStarted) toast(ToastKind::error, failure.message);
    return {false, BindingOutcome::kNoReply, failure.message};
  }
  if (reply->code == EngineReply::kBound) return {true, reply->code, {}};
  // The user's Stop ended the check: no failure to show or report.
  if (reply->msg == EngineReply::kCheckStopped) return {false, BindingOutcome::kStopped, reply->msg};
  if (isLoading && userStarted) toastInfo(reply->msg);
  logError(reply->msg, binding.form);
  // The engine checks a line before it replaces anything: the port keeps what it relayed.
  return {false, reply->code, reply->msg};
}

// Also after a binding that got no answer (the engine may still be checking the line and bind
// it after all): no port may relay a line the list does not show.
void HomePageController::releaseInEngine(const std::string& port) {
  freeInEngine(port, FreeStyle::quiet, [](bool) {});
}

void HomePageController::recordBinding(const std::string& port, SetPortType origin, const BindingSource& source,
                                       const PortBindingForm& binding, bool isLoading) {
  // The port is now served: the address it is reached at is worth knowing.
  refreshDeviceIp();
  const std::string bindTime = std::to_string(clock_());
  const auto reload = [this] { getTodayListRequest(); };
  const auto announce = [this, isLoading] {
    if (!isLoading) return;
    toast(ToastKind::success, "Extract Ip Success");
    logOperate("extract_ip_success");
  };
  PortBinding record{0, port, binding.ip, bindTime, binding.city, source.line, source.today, source.favorite, {}};
  switch (origin) {
    case SetPortType::formProxyList:
      return recordProxyListBinding(port, source, binding, bindTime);
    case SetPortType::fromTodayList:
      announce();
      reportTodayListRequest(binding, port, bindTime, reload);
      if (record.todayListModel) record.todayListModel->cate = "isp";
      todayList.update([&](std::vector<TodayListModel>& rows) {
        for (auto& row : rows) {
          if (source.today && row.sn == source.today->sn && row.ip == source.today->ip) row.cate = "isp";
        }
      });
      record.type = 2;
      return recordBound(record);
    case SetPortType::fromFavoriteList:
      announce();
      reportTodayListRequest(binding, port, bindTime, reload);
      record.type = 3;
      recordBound(record);
      return favoriteList.set(favoriteList());
    case SetPortType::other:
      return;
  }
}

void HomePageController::recordProxyListBinding(const std::string& port, const BindingSource& source,
                                                const PortBindingForm& binding, const std::string& bindTime) {
  reportTodayListRequest(binding, port, bindTime);
  const auto& rows = todayList();
  const bool listed = std::any_of(rows.begin(), rows.end(),
                                  [&](const TodayListModel& row) { return decipheredOrEmpty(row.ip) == binding.ip; });
  if (!listed) {
    TodayListModel row;
    row.sn = binding.sn, row.server = binding.server, row.ip = CryptoUtils::brindleEncrypto(binding.ip);
    row.bind_time = bindTime, row.country = binding.country, row.code = binding.code;
    row.state = binding.state, row.city = binding.city, row.area = binding.reportArea;
    row.isp = binding.isp, row.postal = binding.postal, row.online = "1", row.forward = binding.forward;
    row.cate = "isp", row.usable = true;
    if (const auto error = stores_.localStorage().addTodayList(row)) {
      Logger::write(QStringLiteral("today list not stored (%1)").arg(QString::fromStdString(error->describe())), true);
    }
    todayList.update([&](std::vector<TodayListModel>& list) { list.insert(list.begin(), row); });
  }
  recordBound({1, port, binding.ip, bindTime, binding.city, source.line, source.today, source.favorite, {}});
}

void HomePageController::recordBound(const PortBinding& binding) {
  for (const auto& moved : portForwards_.bind(binding)) freeInEngine(moved, FreeStyle::quiet, [](bool) {});
}

void HomePageController::reportTodayListRequest(const PortBindingForm& binding, const std::string& port,
                                                const std::string& bindTime, std::function<void()> success) {
  if (!request) return;
  const std::string user = userName().empty() ? "" : CryptoUtils::brindleEncrypto(userName());
  request->putTodayListRequest(
      {user, binding.sn, binding.server, port, bindTime, binding.ip, binding.code, binding.state, binding.city,
       binding.reportArea},
      [self = QPointer<HomePageController>(this), success = std::move(success)](const boost::json::value&) {
        // The reply may come after this controller is gone (a sign-out, a restart).
        if (!self) return;
        // The service charges a new IP when it hears of its binding.
        self->getIpsNumber();
        if (success) success();
      });
}

// ---- freeing ----

void HomePageController::freeInEngine(const std::string& port, FreeStyle style, BoolDone done) {
  // The user's own free goes out even while another one is under way.
  if (!frees_.freeStarted(port) && style != FreeStyle::shown) return done(false);
  const bool shown = style == FreeStyle::shown || (style == FreeStyle::cleanUp && !frees_.failureShown(port));
  if (shown) {
    if (const auto t = toaster()) t->showLoading();
  }
  engine_.post("/api/del_port_session", FormData{{"port", port}},
               [this, port, style, shown, done](const auto& body, const NetError& error) {
                 if (shown) {
                   if (const auto t = toaster()) t->dismissLoading();
                 }
                 const auto reply = body ? EngineReply::read(*body) : std::nullopt;
                 const bool freed = reply && reply->code == 0;
                 frees_.freeEnded(port, freed);
                 // Only a port the engine really let go of is recorded as free.
                 if (freed) {
                   portForwards_.freeAndTrim(port);
                   // A return that waited for this port to stop relaying may go now.
                   sendOwedRefunds();
                   return done(true);
                 }
                 const std::string why = engineFailure(body, reply, error);
                 if (style == FreeStyle::quiet) frees_.owe(port);
                 const bool toastIt = style == FreeStyle::shown || (shown && frees_.showFailureOnce(port));
                 if (toastIt) toast(ToastKind::error, why);
                 Logger::write(QStringLiteral("port %1 not freed in the engine: %2")
                                   .arg(QString::fromStdString(port), QString::fromStdString(why)),
                               false);
                 done(false);
               });
}

void HomePageController::stopChecksUnderWay(const std::string& port) {
  for (const auto& checkId : frees_.checksUnderWay(port)) stopCheckUntilTheBindingAnswers(port, checkId);
}

// A stop that reaches the engine before the check it ends has started there ends nothing: it
// goes again until that binding has answered. It names its check, so a binding of the same port
// started after it is never stopped.
void HomePageController::stopCheckUntilTheBindingAnswers(const std::string& port, const std::string& checkId) {
  engine_.post("/api/stop_port_check", FormData{{"port", port}, {"check_id", checkId}},
               [port](const auto& body, const NetError& error) {
                 const auto reply = body ? EngineReply::read(*body) : std::nullopt;
                 if (reply && reply->code == 0) return;
                 Logger::write(QStringLiteral("port %1: the check under way not stopped in the engine: %2")
                                   .arg(QString::fromStdString(port),
                                        QString::fromStdString(engineFailure(body, reply, error))),
                               false);
               });
  QTimer::singleShot(kStopRepeatMs, this, [this, port, checkId] {
    if (frees_.checkUnderWay(checkId)) stopCheckUntilTheBindingAnswers(port, checkId);
  });
}

void HomePageController::freePort(const std::string& port) { freeInEngine(port, FreeStyle::shown, [](bool) {}); }

void HomePageController::freeAllPort() {
  if (const auto t = toaster()) t->showLoading();
  engine_.post("/api/freed_proxy_port", std::nullopt, [this](const auto& body, const NetError& error) {
    if (const auto t = toaster()) t->dismissLoading();
    const auto reply = body ? EngineReply::read(*body) : std::nullopt;
    if (reply && reply->code == 0) return portForwards_.freeAllAndTrim();
    toast(ToastKind::error, body ? (reply ? reply->msg : NetError::badResponse().message) : error.message);
  });
}

// Without a LAN address ":30000" would reach nothing; the loopback address reaches the port
// from this machine.
std::string HomePageController::localProxyHost() const { return deviceIp().empty() ? "127.0.0.1" : deviceIp(); }

std::string HomePageController::apiLinkHost() {
  const auto access = registry().find<EngineApiAccess>();
  return access && access->lanSharing() ? localProxyHost() : "127.0.0.1";
}

std::string HomePageController::boundPortAddresses() const {
  std::string text;
  for (const auto& entry : portForwards_.list()) {
    // A free port, whether its IP is absent or empty, gives no line.
    if (entry.bindIP && !entry.bindIP->empty()) text += localProxyHost() + ":" + entry.port + "\n";
  }
  return text;
}

void HomePageController::copyAll() {
  ClipboardUtil::setData(QString::fromStdString(boundPortAddresses()));
  toast(ToastKind::success, "Copy success!");
}

void HomePageController::updatePortForwardListBindIp(const std::vector<TodayListModel>& loaded) {
  if (isDetecting()) return;
  const auto now = clock_();
  std::vector<std::string> usable;
  for (const auto& row : loaded) {
    const auto bound = parseSeconds(row.bind_time);
    if (bound && now - *bound < kUsableSeconds) usable.push_back(decipheredOrEmpty(row.ip));
  }
  for (const auto& entry : portForwards_.list()) {
    if (entry.type == 4 || entry.type == 5 || !isBound(entry)) continue;
    if (std::find(usable.begin(), usable.end(), *entry.bindIP) != usable.end()) continue;
    if (frees_.bindingUnderWay(entry.port)) continue;
    // A free that failed before is tried again now, without the overlay or another toast.
    freeInEngine(entry.port, FreeStyle::cleanUp, [](bool) {});
  }
  retryOwedFrees();
}

void HomePageController::retryOwedFrees() {
  const auto listShowsBound = [this](const std::string& port) {
    const auto entry = portForwards_.entry(port);
    return entry && isBound(*entry);
  };
  for (const auto& port : frees_.owedToRetry(listShowsBound)) freeInEngine(port, FreeStyle::quiet, [](bool) {});
}

// ---- restore after sign-in ----

// One restore: the bound entries as they stood once the engine served, walked in list order;
// the entries to free in the list only are gathered and written once at the end.
struct HomePageController::RestorePass {
  std::vector<PortForwardModel> entries;
  std::size_t next = 0;
  std::vector<PortForwardModel> toFree;
  std::function<void()> finished;
};

void HomePageController::setLastPortsSession(const std::vector<UsedListModel>& usedList,
                                             std::function<void()> finished) {
  const auto& list = portForwards_.list();
  if (std::none_of(list.begin(), list.end(), isBound)) {
    if (finished) finished();
    return;
  }
  // A restore sent before the engine serves would be refused and lost.
  waitForEngine(kEngineWaitAttempts, [this, usedList, finished](bool ready) {
    if (!ready) {
      Logger::write(QStringLiteral("engine not answering: stored bindings left for the next sign-in"), false);
      if (finished) finished();
      return;
    }
    // Taken now, not before the wait: what the user changed meanwhile is what gets restored.
    auto pass = std::make_shared<RestorePass>();
    std::vector<PortForwardModel> statics;
    for (const auto& entry : portForwards_.list()) {
      if (!isBound(entry)) continue;
      if (entry.type == 4 || entry.type == 5) statics.push_back(entry);
      else pass->entries.push_back(entry);
    }
    pass->finished = finished;
    // Static bindings start together without waiting; the others go one after another.
    restoreStatic(statics, usedList, *pass);
    continueRestore(pass);
  });
}

void HomePageController::waitForEngine(int attemptsLeft, BoolDone ready) {
  engine_.post("/api/get_server_status", std::nullopt, [this, attemptsLeft, ready](const auto& body, const NetError&) {
    const auto reply = body ? EngineReply::read(*body) : std::nullopt;
    if (reply && reply->code == 0) return ready(true);
    if (attemptsLeft <= 1) return ready(false);
    QTimer::singleShot(kEngineWaitStepMs, this, [this, attemptsLeft, ready] { waitForEngine(attemptsLeft - 1, ready); });
  });
}

// A loop, not a chain of calls: only a re-binding through the engine leaves it, and its answer
// comes back through the event loop, so no call depth grows with the number of entries.
void HomePageController::continueRestore(std::shared_ptr<RestorePass> pass) {
  const auto now = clock_();
  while (pass->next < pass->entries.size()) {
    const PortForwardModel entry = pass->entries[pass->next++];
    // The user freed or bound this port again meanwhile: the old copy restores nothing.
    if (!portForwards_.holds(entry)) continue;
    const auto type = entry.type.value_or(0);
    const auto bound = parseSeconds(entry.bindTime);
    const bool extraction = entry.todayListModel && entry.todayListModel->cate == "api";
    const bool stale = type >= 1 && type <= 3 && bound && *bound + kUsableSeconds < now;
    if (extraction || stale) {
      pass->toFree.push_back(entry);
      continue;
    }
    const BindingSource source{entry.lineModel, entry.todayListModel, entry.favoriteListModel};
    setPortSession(entry.port, SetPortType::other, source, false, [this, pass, entry](bool rebound) {
      // A binding the engine no longer takes is of no use on the list either.
      if (!rebound) pass->toFree.push_back(entry);
      continueRestore(pass);
    });
    return;
  }
  portForwards_.freeUnchanged(pass->toFree);
  if (pass->finished) pass->finished();
}

void HomePageController::restoreStatic(const std::vector<PortForwardModel>& entries,
                                       const std::vector<UsedListModel>& usedList, RestorePass& pass) {
  std::vector<PortForwardModel> rebound;
  const auto now = clock_();
  for (const auto& entry : entries) {
    const auto expiry = staticExpiry(entry, usedList);
    // The account no longer holds an expired IP: the engine is not asked to relay it.
    if (expiry && *expiry < now) pass.toFree.push_back(entry);
    else rebound.push_back(entry);
  }
  longProxyViewModel.restoreBindings(rebound);
}

void HomePageController::_handleExpiredStaticLine(const std::vector<UsedListModel>& fullUsedList) {
  const auto now = clock_();
  for (const auto& entry : portForwards_.list()) {
    if (!isBound(entry) || (entry.type != 4 && entry.type != 5)) continue;
    const auto expiry = staticExpiry(entry, fullUsedList);
    if (!expiry || *expiry >= now) continue;
    // The engine would otherwise keep relaying an IP the account no longer holds.
    freeInEngine(entry.port, FreeStyle::quiet, [this, port = entry.port](bool freed) {
      if (!freed) portForwards_.free(port);
    });
  }
}

// ---- the engine ----

void HomePageController::startProxy() {
  // "start" goes out once per run, whichever of start-up and sign-in comes first.
  if (isProxyStarted_ || !stores_.config().getIsLogin()) return;
  const auto channel = plugin();
  if (!channel) return;
  const auto stored = stores_.config().getLoginModel();
  const auto begin = parseSeconds(stores_.config().getBeginPort());
  const auto end = parseSeconds(stores_.config().getEndPort());
  if (!begin || !end) {
    Logger::write(QStringLiteral("engine not started: the stored port range is not a number"), false);
    return;
  }
  const std::string user = stored && stored->info ? stored->info->username : "";
  const std::string password = stored && stored->info ? decipheredOrEmpty(stored->info->pwd) : "";
  const std::string session = stored ? stored->session_id.value_or("") : "";
  isProxyStarted_ = true;
  channel->startProxy(QString::fromStdString(password), QString::number(*end - *begin + 1),
                      QString::fromStdString(session), QString::number(*begin), QString::fromStdString(user));
}

void HomePageController::apiRecord(std::function<void()> done) {
  const auto channel = plugin();
  if (!channel) return;
  // The answer may come long after the call, when this controller is gone.
  channel->apiRecord([self = QPointer<HomePageController>(this), done](const MethodReply& reply) {
    if (!self) return;
    // No answer (the engine shutting down) or a channel failure ends the loop instead of
    // spinning on it.
    if (!reply.value) return;
    self->storeApiRecords(reply.value->toStdString());
    if (done) done();
  });
}

void HomePageController::storeApiRecords(const std::string& text) {
  boost::system::error_code error;
  const auto parsed = boost::json::parse(text, error);
  if (error || !parsed.is_array()) {
    Logger::write(QStringLiteral("ApiRecord answer is not a list of records"), false);
    return;
  }
  std::vector<std::string> extracted;
  for (const auto& item : parsed.as_array()) {
    const auto* object = item.if_object();
    const auto port = object ? textMember(*object, "port") : std::nullopt;
    const auto ip = object ? textMember(*object, "bind_ip") : std::nullopt;
    if (!port || !ip || port->empty() || ip->empty()) continue;
    TodayListModel row;
    row.ip = CryptoUtils::brindleEncrypto(*ip);
    row.country = textMember(*object, "country").value_or("");
    row.city = textMember(*object, "city").value_or("");
    row.isp = textMember(*object, "Isp").value_or("");
    row.online = "1", row.cate = "api", row.usable = true;
    portForwards_.recordEngineBinding({2, *port, *ip, std::nullopt, row.city, std::nullopt, row, std::nullopt, std::nullopt});
    extracted.push_back(*ip);
  }
  if (!extracted.empty()) refreshBalanceOnceListed(std::move(extracted), kChargeLooks);
}

void HomePageController::refreshBalanceOnceListed(std::vector<std::string> ips, int attemptsLeft) {
  if (!request || !stores_.config().getIsLogin()) return;
  // Straight from the service and past the shown list: its load would also clean up the ports,
  // and the shown rows stay as the user sees them.
  request->lookUpTodayList(
      brindleUserName(),
      [self = QPointer<HomePageController>(this), ips, attemptsLeft](const std::vector<TodayListModel>& rows) {
        if (!self) return;
        const bool listed = std::all_of(ips.begin(), ips.end(), [&](const std::string& ip) {
          return std::any_of(rows.begin(), rows.end(), [&](const TodayListModel& row) { return decipheredOrEmpty(row.ip) == ip; });
        });
        if (listed || attemptsLeft <= 1) return self->getIpsNumber();
        QTimer::singleShot(kChargeLookStepMs, self.data(),
                           [self, ips, attemptsLeft] { self->refreshBalanceOnceListed(ips, attemptsLeft - 1); });
      });
}

}  // namespace app
