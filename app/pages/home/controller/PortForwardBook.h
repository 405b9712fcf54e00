#pragma once
// The port-forward list: one list in memory, published in `portForwardList` and written to
// "PortForwardListData" after every change. Every change of the run goes through here, so the
// ApiRecord loop, the timers and the user's actions never write back a stale copy over each
// other.
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"
#include "common/Observable.h"
#include "utils/store/LocalStorage.h"

namespace app {

class PortForwardBook {
 public:
  using PortList = std::vector<PortForwardModel>;

  PortForwardBook(Observable<PortList>& published, LocalStorage& storage, PreferencesStore& preferences)
      : published_(published), storage_(storage), preferences_(preferences) {}

  // The stored list (one free entry per port of the range when none is stored).
  std::optional<JsonError> load();

  // Binds the port; another port holding the same IP is freed first, so an IP sits on one
  // port at most. A port not in the list is added at the front. Returns the ports so freed,
  // which the engine still relays until it is told.
  std::vector<std::string> bind(const PortBinding& binding);
  // Records a binding the engine made on its own (an extraction endpoint). Other ports holding
  // the same IP stay bound: the engine keeps relaying them, and the list must not show such a
  // port free or drop it from the next run's restore.
  void recordEngineBinding(const PortBinding& binding);
  // Frees the port in the list only.
  void free(const std::string& port);
  // Frees, in one change, the ports whose entries are still exactly these; a port changed
  // meanwhile keeps its new binding.
  void freeUnchanged(const PortList& entries);
  // Frees the port, then drops free entries that lie outside the configured range.
  void freeAndTrim(const std::string& port);
  void freeAllAndTrim();
  // Drops the free entries that lie outside the configured range; nothing before the list
  // was loaded (an empty list in memory would overwrite the stored one).
  void trim();
  // A list rebuilt elsewhere becomes the list.
  void replace(PortList list);
  // A new port range: one entry per port of it, bound ports keeping their bindings, and the
  // bound entries outside it kept before them until dropOutsideRange.
  const PortList& rebuildForRange(long long begin, long long end);
  // Drops every entry outside the range, bound or not.
  const PortList& dropOutsideRange(long long begin, long long end);

  const PortList& list() const { return published_.value(); }
  std::optional<PortForwardModel> entry(const std::string& port) const;
  // True while the list holds this entry unchanged.
  bool holds(const PortForwardModel& entry) const;

 private:
  std::vector<std::string> put(const PortBinding& binding, bool freeSameIp);
  void trimToRange(PortList& list) const;
  void commit(PortList list);

  Observable<PortList>& published_;
  LocalStorage& storage_;
  PreferencesStore& preferences_;
  bool loaded_ = false;
};

}  // namespace app
