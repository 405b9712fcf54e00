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
#include <utility>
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
  // Ends line checks under way on the port, its session staying as it is: the checks whose
  // caller named them checkId, or every one when checkId is empty. A check that starts later
  // is not stopped.
  void stopChecks(int port, const std::string& checkId = {});
  // The counts a binding whose line is being checked takes when its check starts: the frees
  // of its port (those of every port at once included) and the stops that reach its check.
  // It stores its session only while neither has changed.
  struct CheckMarks {
    std::uint64_t frees = 0;
    std::uint64_t stops = 0;
    bool operator==(const CheckMarks&) const = default;
  };
  // A check named checkId by its caller (unnamed when empty) starts, and ends: while it is
  // under way a stop naming it reaches it.
  CheckMarks beginCheck(int port, const std::string& checkId);
  void endCheck(int port, const std::string& checkId);
  CheckMarks checkMarksOf(int port, const std::string& checkId = {}) const;
  enum class CheckEnd { stored, freed, stopped };
  // Stores the session unless the port was freed or the check stopped since marks were
  // taken; a free outranks a stop.
  CheckEnd storeSessionUnlessEnded(int port, Session session, CheckMarks marks, const std::string& checkId = {});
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
  CheckMarks marksLocked(int port, const std::string& checkId) const;

  std::atomic<bool> debug_{false};
  // Under portSessionsMu.
  std::map<int, std::uint64_t> portFrees_;
  std::uint64_t allPortFrees_ = 0;
  std::map<int, std::uint64_t> portStops_;
  // The named checks under way, and the stops that named them.
  struct NamedChecks {
    std::size_t underWay = 0;
    std::uint64_t stops = 0;
  };
  std::map<std::pair<int, std::string>, NamedChecks> namedChecks_;
  mutable std::mutex portRangeMu_;
  std::optional<PortRange> portRange_;
};

std::string trimWhiteSpace(const std::string& text);

}  // namespace engine
