/*
 * Keeps the account, port sessions, forward records and port range, each under its own mutex, and
 * returns values instead of references. Much of the logic decides whether a session may still be
 * stored after a line check: beginCheck takes a snapshot of counters, frees and stops raise them
 * meanwhile, and storeSessionUnlessEnded compares before it writes. endCheck must follow that
 * store, since it may drop a named check's counter.
 */
#include "newProxy/EngineState.h"

#include "newProxy/Log.h"

namespace engine {

std::string trimWhiteSpace(const std::string& text) {
  constexpr const char* kWhite = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kWhite);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

EngineAccount EngineState::account() const {
  std::lock_guard lock(accountMu);
  return engineAccount;
}

void EngineState::storeAccount(EngineAccount values) {
  for (std::string* field : {&values.username, &values.password, &values.session, &values.flavourCode,
                             &values.server, &values.resDomain, &values.loginDomain, &values.debug}) {
    *field = trimWhiteSpace(*field);
  }
  // Read before the move below, which leaves values unspecified; the separate atomic lets debugOn
  // answer without accountMu.
  const bool debug = values.debug == "true";
  {
    std::lock_guard lock(accountMu);
    engineAccount = std::move(values);
  }
  debug_.store(debug, std::memory_order_relaxed);
}

void EngineState::restart(const std::string& user, const std::string& password, const std::string& session) {
  std::lock_guard lock(accountMu);
  engineAccount.username = trimWhiteSpace(user);
  engineAccount.password = trimWhiteSpace(password);
  engineAccount.session = trimWhiteSpace(session);
}

void EngineState::stop(const std::string& placeholderPassword) {
  // Sessions are locked first, as the lock order demands, and stay locked until the account is
  // cleared too.
  std::lock_guard sessionsLock(portSessionsMu);
  for (auto& entry : portSessions) entry.second = Session{};
  // One step here counts as a free of every port, even those with no entry, so a check under way
  // anywhere cannot store its session afterwards.
  ++allPortFrees_;
  std::lock_guard accountLock(accountMu);
  engineAccount.username.clear();
  engineAccount.session.clear();
  engineAccount.password = placeholderPassword;
}

void EngineState::setSession(const std::string& session) {
  std::lock_guard lock(accountMu);
  engineAccount.session = session;
}

std::optional<Session> EngineState::lookupSession(int port) const {
  std::lock_guard lock(portSessionsMu);
  const auto it = portSessions.find(port);
  if (it == portSessions.end()) return std::nullopt;
  return it->second;
}

void EngineState::storeSession(int port, Session session) {
  std::lock_guard lock(portSessionsMu);
  portSessions[port] = std::move(session);
}

void EngineState::freeSession(int port) {
  std::lock_guard lock(portSessionsMu);
  portSessions[port] = Session{};
  // The count rises even if the port was already unbound: a check may be about to bind it, and
  // this is what makes its store fail.
  ++portFrees_[port];
}

void EngineState::stopChecks(int port, const std::string& checkId) {
  std::lock_guard lock(portSessionsMu);
  if (checkId.empty()) {
    ++portStops_[port];
    return;
  }
  // Only a check under way is reached: no stop is kept for one that has not started.
  const auto named = namedChecks_.find({port, checkId});
  if (named != namedChecks_.end()) ++named->second.stops;
}

// The caller must hold portSessionsMu, which is not recursive. Each mark is a sum of counters that
// only grow while the check is under way, so a free or stop shows as a difference: 2 frees of all
// ports and 1 of this port give 3, and the next of either kind gives 4.
EngineState::CheckMarks EngineState::marksLocked(int port, const std::string& checkId) const {
  const auto countOf = [port](const std::map<int, std::uint64_t>& counts) -> std::uint64_t {
    const auto it = counts.find(port);
    return it == counts.end() ? 0 : it->second;
  };
  std::uint64_t namedStops = 0;
  if (!checkId.empty()) {
    const auto named = namedChecks_.find({port, checkId});
    if (named != namedChecks_.end()) namedStops = named->second.stops;
  }
  return {allPortFrees_ + countOf(portFrees_), countOf(portStops_) + namedStops};
}

EngineState::CheckMarks EngineState::beginCheck(int port, const std::string& checkId) {
  std::lock_guard lock(portSessionsMu);
  // Counted before the marks are read, under the same lock, so a stop naming this check finds its
  // record from the start.
  if (!checkId.empty()) ++namedChecks_[{port, checkId}].underWay;
  return marksLocked(port, checkId);
}

void EngineState::endCheck(int port, const std::string& checkId) {
  if (checkId.empty()) return;
  std::lock_guard lock(portSessionsMu);
  const auto named = namedChecks_.find({port, checkId});
  // Checks may share a name on one port, so the record goes only with the last of them; its stops
  // go too, and the map does not grow with names once used.
  if (named != namedChecks_.end() && --named->second.underWay == 0) namedChecks_.erase(named);
}

EngineState::CheckMarks EngineState::checkMarksOf(int port, const std::string& checkId) const {
  std::lock_guard lock(portSessionsMu);
  return marksLocked(port, checkId);
}

EngineState::CheckEnd EngineState::storeSessionUnlessEnded(int port, Session session, CheckMarks marks,
                                                           const std::string& checkId) {
  std::lock_guard lock(portSessionsMu);
  // Comparison and store share one lock, so no free or stop can slip in between.
  const CheckMarks now = marksLocked(port, checkId);
  if (now.frees != marks.frees) return CheckEnd::freed;
  if (now.stops != marks.stops) return CheckEnd::stopped;
  portSessions[port] = std::move(session);
  return CheckEnd::stored;
}

void EngineState::addEmptySessionIfMissing(int port) {
  std::lock_guard lock(portSessionsMu);
  portSessions.try_emplace(port);
}

void EngineState::removeSession(int port) {
  std::lock_guard lock(portSessionsMu);
  portSessions.erase(port);
}

void EngineState::removeSessionsOutside(int first, int last) {
  std::lock_guard lock(portSessionsMu);
  std::erase_if(portSessions, [&](const auto& entry) { return entry.first < first || entry.first > last; });
  ++allPortFrees_;
}

void EngineState::emptyAllSessions() {
  std::lock_guard lock(portSessionsMu);
  for (auto& entry : portSessions) entry.second = Session{};
  ++allPortFrees_;
}

void EngineState::setPortRange(PortRange range) {
  std::lock_guard lock(portRangeMu_);
  portRange_ = range;
}

std::optional<EngineState::PortRange> EngineState::portRange() const {
  std::lock_guard lock(portRangeMu_);
  return portRange_;
}

void EngineState::appendForwardRecord(ForwardData record, std::size_t limit) {
  std::string dropped;
  {
    std::lock_guard lock(forwardRecordsMu);
    forwardRecords.push_back(std::move(record));
    if (forwardRecords.size() > limit) {
      dropped = forwardRecords.front().Port;
      forwardRecords.pop_front();
    }
  }
  if (!dropped.empty()) {
    logLine("forwardRecords full (" + std::to_string(limit) + "): dropped the oldest record, port " + dropped);
  }
}

std::vector<ForwardData> EngineState::takeForwardRecords() {
  std::lock_guard lock(forwardRecordsMu);
  std::vector<ForwardData> taken(std::make_move_iterator(forwardRecords.begin()),
                                 std::make_move_iterator(forwardRecords.end()));
  // Moving the records out leaves their emptied shells in the deque, so it must still be cleared.
  forwardRecords.clear();
  return taken;
}

}  // namespace engine
