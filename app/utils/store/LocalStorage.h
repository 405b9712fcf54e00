#pragma once
// The lists kept in the preferences store as JSON text: the port-forward list, today's list
// and the caches of the location option lists. Every call reads the stored text afresh,
// changes the decoded list and writes it back before it returns: one synchronous
// read-modify-write, so callers that interleave lose nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"
#include "pages/home/model/LocationModels.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/TodayListModel.h"
#include "utils/store/PreferencesStore.h"

namespace app {

// What updatePortForwardList puts on a port; type 0 with every field empty frees it.
struct PortBinding {
  std::int64_t type = 0;
  std::string port;
  std::optional<std::string> bindIP;
  std::optional<std::string> bindTime;
  std::optional<std::string> city;
  std::optional<LineModel> lineModel;
  std::optional<TodayListModel> todayListModel;
  std::optional<FavoriteListModel> favoriteListModel;
  std::optional<UsedListModel> usedListModel;
};

// Entry edits shared by the stored list and the home controller's in-memory copy of it.
PortForwardModel freePortEntry(std::string port);
void makeFree(PortForwardModel& entry);
bool isBound(const PortForwardModel& entry);
void bindEntry(PortForwardModel& entry, const PortBinding& binding);
// True when the entry's port is a decimal number from begin to end.
bool portInRange(const std::string& port, long long begin, long long end);
// The list for a new port range: the bound entries outside it in their order, then one entry
// per port of the range upwards, the bound entry of that port or a new free one.
std::vector<PortForwardModel> rebuiltForRange(const std::vector<PortForwardModel>& entries, long long begin,
                                              long long end);

class LocalStorage {
 public:
  using PortList = std::vector<PortForwardModel>;
  // The range a fresh installation gets, also when "BeginPort" or "EndPort" is absent or empty.
  static constexpr long long kDefaultBeginPort = 30000;
  static constexpr long long kDefaultEndPort = 30049;

  explicit LocalStorage(PreferencesStore& preferences) : preferences_(preferences) {}

  JsonResult<PortList> getPortForwardList();
  JsonResult<PortList> updatePortForwardList(const PortBinding& binding);
  JsonResult<PortList> freePortForward(const std::string& port);
  JsonResult<PortList> freePortForwardList();
  JsonResult<PortList> updateSetPort();
  JsonResult<PortList> updateBeginPortAndEndPort(long long begin, long long end);

  // Empty on success.
  std::optional<JsonError> addTodayList(const TodayListModel& entry);
  void updateTodayList(const std::vector<TodayListModel>& list);
  // Null (an empty optional) when nothing is stored.
  JsonResult<std::optional<std::vector<TodayListModel>>> getTodayList() const;

  // The option-list caches, read whole (one damaged entry makes the cache unreadable); null
  // when nothing is cached.
  JsonResult<std::optional<std::vector<CountryModel>>> getAreaJsonList() const;
  JsonResult<std::optional<IspCountries>> getIspJsonMap() const;
  JsonResult<std::optional<PostalCountries>> getPostalJsonMap() const;
  // The plain JSON text of the list last taken into use.
  void setAreaJson(const std::string& text);
  void setIspJson(const std::string& text);
  void setPostalJson(const std::string& text);

 private:
  struct PortRange {
    long long begin;
    long long end;
  };
  JsonResult<PortRange> portRange() const;
  // The stored list, or nullopt when none is stored.
  JsonResult<std::optional<PortList>> storedPortList() const;
  // The stored list, or the default list of the range when none is stored.
  JsonResult<PortList> storedOrDefaultPortList() const;
  PortList store(PortList list);

  PreferencesStore& preferences_;
};

}  // namespace app
