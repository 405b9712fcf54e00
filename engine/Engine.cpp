/*
 * Runs the life cycle of the local proxy engine: a start checks its parameters, stores the account
 * and builds the I/O pool, admission rules, local API and port listeners in order of dependency; a
 * shutdown joins the threads before dropping those parts. lifecycleMu_ makes starts, shutdowns and
 * range changes take turns. listenersMu_ guards the listeners for I/O threads, which must not wait
 * for lifecycleMu_; code that needs both takes lifecycleMu_ first. Account and bindings live in
 * state_ and outlast the listeners.
 */
#include "Engine.h"

#include <sys/resource.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <algorithm>
#include <charconv>
#include <set>

#include "newProxy/ApiToken.h"
#include "newProxy/ConnectionSummary.h"
#include "newProxy/InitSocks.h"
#include "newProxy/Log.h"
#include "newProxy/MemoryReturn.h"
#include "newProxy/PrintInfo.h"
#include "newProxy/api/EngineApi.h"
#include "newProxy/extract/ExtractionRoutes.h"

namespace engine {

namespace {

// Each relay holds two descriptors; the default soft limit would end the engine's capacity
// long before the machine's.
void raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  // A process may raise its soft limit up to the hard one without privileges. If that fails,
  // start-up goes on with the old limit.
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) logLine("could not raise the open-file limit");
}

}  // namespace

int parseStartInteger(const std::string& text) {
  std::string_view digits(text);
  // from_chars accepts a minus sign but no plus, so one leading plus is taken off here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return 0;
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text has to be the number: "80x" stops early and "99999999999" does not fit an int,
  // so both give 0, which callers cannot tell from a written "0".
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)) {}

Engine::~Engine() {
  // shutdown does not touch the flag that apiRecord waits on, so callers blocked there have to be
  // woken separately.
  cancelApiRecord();
  shutdown();
}

std::optional<EngineError> Engine::start(const StartParams& params) {
  std::lock_guard lock(lifecycleMu_);
  return startLocked(params);
}

std::optional<EngineError> Engine::startLocked(const StartParams& params) {
  if (running_) return EngineError{EngineErrorCode::AlreadyStarted, "already started"};
  const int apiPort = parseStartInteger(params.apiPort);
  const int startPort = parseStartInteger(params.startPort);
  const int portNum = parseStartInteger(params.portNum);
  // Unreadable numbers arrive here as 0, so this one test covers both missing and malformed ports.
  if (params.user.empty() || params.password.empty() || apiPort == 0 || startPort == 0 || portNum == 0) {
    logLine("Params error");
    return EngineError{EngineErrorCode::ParamsError, "Params error"};
  }
  if (!settings_.logFile.empty()) {
    // A log file that cannot be used does not stop the start.
    if (std::string error = logToFile(settings_.logFile, settings_.logMaxBytes, settings_.logKeep); !error.empty()) {
      logLine("log file " + error + "; logging to standard output");
    }
  }
  PrintInfo(state_, {"---StartProxy "});

  state_.storeAccount(EngineAccount{params.user, params.password, params.session, params.flavourCode, params.server,
                                    params.resDomain, params.loginDomain, params.debug});
  PrintInfo(state_, {"ApiFunc "});
  raiseOpenFileLimit();

  pool_ = std::make_unique<IoPool>();
  // Both admissions are built on this one rule, so it comes before them here and goes after them
  // in shutdownLocked.
  access_ = std::make_unique<AccessRule>(settings_, AccessRule::machineAddresses());
  proxyAdmission_ = std::make_unique<CallerAdmission>(
      "proxy ports", *access_,
      AdmissionLimits{settings_.maxClientConnections, 0, settings_.proxyLoopbackReserve, settings_.descriptorReserve});
  apiAdmission_ = std::make_unique<CallerAdmission>(
      "local API", *access_,
      AdmissionLimits{settings_.maxApiConnections, settings_.maxApiConnectionsPerAddress, settings_.apiLoopbackReserve,
                      settings_.descriptorReserve});
  listen_ = std::make_unique<ListenAddresses>(ListenAddresses::forLanSharing(settings_.lanSharing));
  logLine(listen_->summary());
  apiToken_ = newApiToken();
  api_ = std::make_unique<api::EngineApi>(*this, *pool_, apiToken_, *apiAdmission_);
  if (std::string error = api_->listen(apiPort, *listen_); !error.empty()) {
    const std::string reason = "cannot listen on the API port " + std::to_string(apiPort) + ": " + error;
    logLine("local API " + reason);
    // running_ is still false, so shutdownLocked would return without releasing these parts; they
    // are dropped here, the API first because it was built on the pool and its admission. A later
    // start then begins afresh.
    api_.reset();
    pool_.reset();
    apiAdmission_.reset();
    proxyAdmission_.reset();
    access_.reset();
    listen_.reset();
    apiToken_.clear();
    return EngineError{EngineErrorCode::ApiPortUnusable, reason};
  }
  apiPort_ = apiPort;
  logLine("local API listening on " + listen_->endpointsText(static_cast<std::uint16_t>(apiPort)));
  context_ = std::make_unique<ProxyContext>(ProxyContext{state_, settings_, *proxyAdmission_, *pool_, *listen_});
  startConnectionSummary(pool_->next(), {proxyAdmission_.get(), apiAdmission_.get()}, settings_.logSummaryPeriod);
  startMemoryReturn(pool_->next(), {proxyAdmission_.get(), apiAdmission_.get()}, settings_.memoryReturnPeriod);
  {
    std::lock_guard listenersLock(listenersMu_);
    listeners_ = std::make_unique<ProxyListeners>(*context_);
    // Unlike changePortRange, a start does not depend on the result: a port that cannot listen
    // does not make it fail.
    InitSocks(*listeners_, state_, startPort, portNum);
  }
  // The sum is made in long long so that large values cannot overflow int, then capped: 60000 with
  // 10000 ports would end at 69999 and becomes 65535.
  state_.setPortRange({startPort, static_cast<int>(std::min<long long>(static_cast<long long>(startPort) + portNum - 1, 65535))});
  // Set last, still under lifecycleMu_, so whoever sees running_ true under that mutex finds every
  // part built.
  running_ = true;
  return std::nullopt;
}

void Engine::waitUntilShutdown() {
  std::unique_lock lock(lifecycleMu_);
  // The wait gives up lifecycleMu_ while it sleeps, which is what lets shutdown take it. It
  // returns at once when the engine is not running.
  lifecycleCv_.wait(lock, [this] { return !running_; });
}

void Engine::shutdown() {
  std::lock_guard lock(lifecycleMu_);
  shutdownLocked();
}

void Engine::shutdownLocked() {
  // Makes a repeated call harmless, such as an explicit shutdown followed by the destructor.
  if (!running_) return;
  // Joining the threads first means no handler runs while the objects they use go away;
  // destroying the contexts then closes every socket and acceptor they still held.
  pool_->shutdown();
  {
    // Taken after the join, not before: an I/O thread inside ensureListening may need this mutex
    // to finish, and the join would wait for that thread forever.
    std::lock_guard listenersLock(listenersMu_);
    listeners_.reset();
  }
  api_.reset();
  context_.reset();
  pool_.reset();
  apiAdmission_.reset();
  proxyAdmission_.reset();
  access_.reset();
  listen_.reset();
  state_.listeningPorts.clear();
  running_ = false;
  lifecycleCv_.notify_all();
}

bool Engine::running() const {
  std::lock_guard lock(lifecycleMu_);
  return running_;
}

void Engine::restart(const std::string& user, const std::string& password, const std::string& session) {
  std::lock_guard lock(lifecycleMu_);
  PrintInfo(state_, {"---Restart "});
  // Replaces what state_ holds; listeners, pool and local API are left as they are, and no check
  // for a running engine is made.
  state_.restart(user, password, session);
}

PortRangeChange Engine::changePortRange(int startPort, int portNum) {
  std::lock_guard lock(lifecycleMu_);
  PortRangeChange change;
  if (!running_) return change;
  if (startPort < 1 || startPort > 65535 || portNum < 1) {
    logLine("port range refused: " + std::to_string(startPort) + " +" + std::to_string(portNum));
    return change;
  }
  const int last = static_cast<int>(std::min<long long>(static_cast<long long>(startPort) + portNum - 1, 65535));
  PrintInfo(state_, {"---ChangePortRange ", std::to_string(startPort), std::to_string(last)});
  // The new range listens whole before anything of the old one goes: a range with a port
  // that cannot listen is refused and leaves every listener and binding as it was.
  const std::set<int> listening = state_.listeningPorts.snapshot();
  std::set<int> withoutEntry;
  for (int port = startPort; port <= last; ++port) {
    // Remembers which ports had no binding, so that a refusal can remove any they gained in the
    // meantime and spare the older ones.
    if (!state_.lookupSession(port)) withoutEntry.insert(port);
  }
  // listeners_ changes only under lifecycleMu_, which this holds; listenersMu_ is left free
  // while the I/O threads close the listeners, since they may wait for it themselves.
  {
    std::lock_guard listenersLock(listenersMu_);
    change.unusable = InitSocks(*listeners_, state_, startPort, portNum);
  }
  if (!change.unusable.empty()) {
    std::set<int> opened;
    for (int port = startPort; port <= last; ++port) {
      if (listening.count(port) == 0 && state_.listeningPorts.contains(port)) opened.insert(port);
    }
    listeners_->close(opened);
    for (const int port : withoutEntry) state_.removeSession(port);
    logLine("port range " + std::to_string(startPort) + "-" + std::to_string(last) +
            " refused: not every port can listen");
    return change;
  }
  // Bindings first, so a leaving port relays nothing new while its listener closes.
  state_.removeSessionsOutside(startPort, last);
  change.closed = listeners_->closeOutside(startPort, last);
  state_.setPortRange({startPort, last});
  change.applied = true;
  return change;
}

void Engine::stop() {
  std::lock_guard lock(lifecycleMu_);
  PrintInfo(state_, {"---Stop "});
  state_.stop(settings_.placeholderPassword);
}

std::optional<std::string> Engine::apiRecord() {
  std::unique_lock lock(recordWaitMu_);
  for (;;) {
    if (recordsCancelled_) return std::nullopt;
    std::vector<ForwardData> taken = state_.takeForwardRecords();
    if (!taken.empty()) return forwardRecordsJson(taken);
    // New records do not signal this condition variable; the one-second timeout is what finds
    // them. cancelApiRecord alone notifies it, to end the wait early.
    recordWaitCv_.wait_for(lock, std::chrono::seconds(1), [this] { return recordsCancelled_; });
  }
}

void Engine::cancelApiRecord() {
  {
    std::lock_guard lock(recordWaitMu_);
    // Set under the mutex so that a waiter between testing the flag and falling asleep cannot miss
    // the notification. Nothing resets it, not even a new start.
    recordsCancelled_ = true;
  }
  recordWaitCv_.notify_all();
}

service::AccountCheck Engine::checkAccountAtService() {
  IoPool* pool = nullptr;
  {
    std::lock_guard lock(lifecycleMu_);
    if (!running_) return {service::AccountVerdict::unanswered, "engine not started"};
    // The mutex covers just this look-up. Holding it while the service answers would keep every
    // other life-cycle call waiting on the network.
    pool = pool_.get();
  }
  const auto context = extract::serviceContextFor(*this);
  // get() blocks until the coroutine ends and rethrows an exception that it threw.
  return boost::asio::co_spawn(pool->next(), service::checkAccount(*context), boost::asio::use_future).get();
}

std::string Engine::ensureListening(int port) {
  // Not under lifecycleMu_: I/O threads call this, and shutdown joins them under that lock.
  std::lock_guard lock(listenersMu_);
  // Null before the first start and after a shutdown. The mutex keeps the listeners from being
  // reset while the call below uses them.
  if (!listeners_) return "engine not started";
  return listeners_->ensureListening(port);
}

std::string Engine::setPortSession(int port, Session session) {
  if (std::string error = ensureListening(port); !error.empty()) return error;
  state_.storeSession(port, std::move(session));
  return {};
}

// Touches the binding alone; the port's listener is not closed here.
void Engine::freePort(int port) { state_.freeSession(port); }

std::string Engine::apiToken() const {
  std::lock_guard lock(lifecycleMu_);
  return apiToken_;
}

int Engine::apiPort() const {
  std::lock_guard lock(lifecycleMu_);
  // Stays at the port of the last successful start after a shutdown, and is 0 before the first.
  return apiPort_;
}

std::string Engine::listeningEndpoints(int port) const {
  std::lock_guard lock(lifecycleMu_);
  if (!listen_) return {};
  return listen_->endpointsText(static_cast<std::uint16_t>(port), ",");
}

}  // namespace engine
