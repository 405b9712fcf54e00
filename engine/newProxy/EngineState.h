#pragma once
// The engine-wide state every connection, route and report shares.
//
// Lock order: portSessionsMu may be held while accountMu is taken, never the reverse.
// accountMu, forwardRecordsMu and balanceHoldMu guard copies and replacements only: no other
// lock is taken under them, and no lock is held across a co_await or a network step.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "newProxy/EngineAccount.h"
#include "newProxy/ForwardData.h"
#include "newProxy/ListeningPorts.h"
#include "newProxy/Session.h"

namespace engine {

class EngineState {
 public:
  mutable std::mutex accountMu;
  EngineAccount engineAccount;

  mutable std::mutex portSessionsMu;
  std::map<int, Session> portSessions;

  ListeningPorts listeningPorts;

  mutable std::mutex forwardRecordsMu;
  std::deque<ForwardData> forwardRecords;

  mutable std::mutex balanceHoldMu;
  std::map<std::string, std::int64_t> balanceHold;

  EngineAccount account() const;
  // Stores the start values, each trimmed of white space.
  void storeAccount(EngineAccount values);
  void restart(const std::string& user, const std::string& password, const std::string& session);
  // Sign-out: every port keeps its entry but loses its binding; the account is emptied and
  // its password replaced by the placeholder.
  void stop(const std::string& placeholderPassword);
  void setSession(const std::string& session);
  bool debugOn() const { return debug_.load(std::memory_order_relaxed); }

  std::optional<Session> lookupSession(int port) const;
  void storeSession(int port, Session session);
  // The port's binding ends (its entry stays, unbound).
  void freeSession(int port);
  // Counts the frees of the port (those of every port at once included): a binding whose line
  // is being checked stores its session only while its port has not been freed since.
  std::uint64_t freesOf(int port) const;
  // Stores the session unless the port was freed since freesOf answered frees; false then.
  bool storeSessionUnlessFreed(int port, Session session, std::uint64_t frees);
  // Creates the port's empty entry unless it already has one (a binding made earlier stays).
  void addEmptySessionIfMissing(int port);
  void removeSession(int port);
  // Drops the entry of every port outside first..last, bound or not.
  void removeSessionsOutside(int first, int last);
  void emptyAllSessions();

  // The configured range of proxy ports, both ends included; nullopt before the first start.
  struct PortRange {
    int first = 0;
    int last = 0;
    bool contains(int port) const { return port >= first && port <= last; }
  };
  void setPortRange(PortRange range);
  std::optional<PortRange> portRange() const;

  // Appends; beyond limit the oldest record is dropped (and logged).
  void appendForwardRecord(ForwardData record, std::size_t limit);
  // Takes every record in the order appended, leaving none.
  std::vector<ForwardData> takeForwardRecords();

 private:
  std::uint64_t freesLocked(int port) const;

  std::atomic<bool> debug_{false};
  // Under portSessionsMu.
  std::map<int, std::uint64_t> portFrees_;
  std::uint64_t allPortFrees_ = 0;
  mutable std::mutex portRangeMu_;
  std::optional<PortRange> portRange_;
};

std::string trimWhiteSpace(const std::string& text);

}  // namespace engine
