/*
 * Keeps the port-forward list, today's list and the option-list caches as JSON texts in the
 * preferences. Reading goes through storedJson, which keeps three outcomes apart: an error for an
 * unreadable text, null for an absent key, and the value. A port-forward edit loads the list, or
 * builds it from the port range, changes the decoded copy and passes it to store, which writes it
 * and hands it back. An edit that fails returns before the write, so the stored text stays as it
 * was.
 */
#include "utils/store/LocalStorage.h"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <charconv>

#include "common/JsonFields.h"
#include "common/JsonText.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

constexpr long long kHighestPort = 65535;

JsonError storeError(const char* key, const char* reason) { return {key, reason}; }

// The stored text as JSON, nullopt when the key is absent.
JsonResult<std::optional<boost::json::value>> storedJson(const PreferencesStore& preferences, const char* key) {
  const auto text = preferences.textValue(key);
  if (!text) return std::optional<boost::json::value>{};
  boost::system::error_code error;
  auto value = boost::json::parse(*text, error);
  if (error) return storeError(key, "not JSON");
  return std::optional<boost::json::value>(std::move(value));
}

// An entry that does not decode is dropped and the others are kept, so the next edit writes the
// list without it. Only a text that is not a JSON array is an error.
template <class M>
JsonResult<std::optional<std::vector<M>>> storedList(const PreferencesStore& preferences, const char* key) {
  auto json = storedJson(preferences, key);
  if (!json) return json.error();
  if (!*json) return std::optional<std::vector<M>>{};
  const auto* array = (*json)->if_array();
  if (!array) return storeError(key, "not a list");
  return std::optional<std::vector<M>>(readModelList<M>(*array, nullptr));
}

// Unlike storedList, one bad part fails the whole document. nestError puts the key in front of the
// reader's path, as in "area_json[1].states: missing".
template <class T, class Reader>
JsonResult<std::optional<T>> storedDocument(const PreferencesStore& preferences, const char* key, Reader read) {
  auto json = storedJson(preferences, key);
  if (!json) return json.error();
  if (!*json) return std::optional<T>{};
  auto document = read(**json);
  if (!document) return jsonfields::nestError(key, document.error());
  return std::optional<T>(std::move(*document));
}

// "" or absent: the default; otherwise a decimal port number.
JsonResult<long long> portSetting(const PreferencesStore& preferences, const char* key, long long fallback) {
  const auto text = preferences.textValue(key);
  if (!text || text->empty()) return fallback;
  long long port = 0;
  // from_chars stops at the first character that is no digit, so the end has to be compared too:
  // "30a" yields 30 but is refused.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
  if (error != std::errc() || end != text->data() + text->size()) return storeError(key, "not a decimal number");
  if (port < 0 || port > kHighestPort) return storeError(key, "not a port number");
  return port;
}

// Both ends are included, so 30000 to 30049 gives 50 entries. A begin above the end gives an empty
// list.
LocalStorage::PortList defaultList(long long begin, long long end) {
  LocalStorage::PortList list;
  for (long long port = begin; port <= end; ++port) list.push_back(freePortEntry(std::to_string(port)));
  return list;
}

}  // namespace

// Text that is not wholly a number counts as outside the range, not as an error.
bool portInRange(const std::string& port, long long begin, long long end) {
  long long number = 0;
  const auto [last, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  return error == std::errc() && last == port.data() + port.size() && number >= begin && number <= end;
}

std::vector<PortForwardModel> rebuiltForRange(const std::vector<PortForwardModel>& entries, long long begin,
                                              long long end) {
  std::vector<PortForwardModel> bound;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(bound), isBound);
  std::vector<PortForwardModel> ranged;
  // Each port takes its bound entry out of `bound`, so what remains there goes in front. With
  // 30000, 31001=X and 30003=Y and the range 31000 to 31002, the result is 30003=Y, 31000,
  // 31001=X, 31002; the free 30000 is gone.
  for (long long port = begin; port <= end; ++port) {
    const std::string text = std::to_string(port);
    auto held = std::find_if(bound.begin(), bound.end(), [&](const auto& entry) { return entry.port == text; });
    if (held == bound.end()) {
      ranged.push_back(freePortEntry(text));
      continue;
    }
    ranged.push_back(std::move(*held));
    // Without the erase the moved-from entry would also stay in the front part.
    bound.erase(held);
  }
  bound.insert(bound.end(), std::make_move_iterator(ranged.begin()), std::make_move_iterator(ranged.end()));
  return bound;
}

PortForwardModel freePortEntry(std::string port) {
  PortForwardModel entry;
  entry.type = 0;
  entry.port = std::move(port);
  return entry;
}

// Replacing the whole entry leaves nothing of the old binding; only the port is carried over.
void makeFree(PortForwardModel& entry) { entry = freePortEntry(std::move(entry.port)); }

// The type is not consulted, and an empty IP counts as unbound just like an absent one.
bool isBound(const PortForwardModel& entry) { return entry.bindIP && !entry.bindIP->empty(); }

// Absent fields are copied too, so nothing of an earlier binding remains. The port is left alone:
// the caller has picked the entry.
void bindEntry(PortForwardModel& entry, const PortBinding& binding) {
  entry.type = binding.type;
  entry.bindIP = binding.bindIP;
  entry.bindTime = binding.bindTime;
  entry.city = binding.city;
  entry.lineModel = binding.lineModel;
  entry.todayListModel = binding.todayListModel;
  entry.favoriteListModel = binding.favoriteListModel;
  entry.usedListModel = binding.usedListModel;
}

JsonResult<LocalStorage::PortRange> LocalStorage::portRange() const {
  auto begin = portSetting(preferences_, prefs::kBeginPort, kDefaultBeginPort);
  if (!begin) return begin.error();
  auto end = portSetting(preferences_, prefs::kEndPort, kDefaultEndPort);
  if (!end) return end.error();
  return PortRange{*begin, *end};
}

JsonResult<std::optional<LocalStorage::PortList>> LocalStorage::storedPortList() const {
  return storedList<PortForwardModel>(preferences_, prefs::kPortForwardListData);
}

// Does not store the default list it builds; the caller writes it together with its edit. The
// range is read only when no list is stored, so a bad port setting does not block edits of a
// stored list.
JsonResult<LocalStorage::PortList> LocalStorage::storedOrDefaultPortList() const {
  auto stored = storedPortList();
  if (!stored) return stored.error();
  if (*stored) return std::move(**stored);
  auto range = portRange();
  if (!range) return range.error();
  return defaultList(range->begin, range->end);
}

LocalStorage::PortList LocalStorage::store(PortList list) {
  preferences_.setText(prefs::kPortForwardListData, toJsonText(writeModelList(list)));
  return list;
}

JsonResult<LocalStorage::PortList> LocalStorage::getPortForwardList() {
  auto stored = storedPortList();
  if (!stored) return stored.error();
  if (*stored) return std::move(**stored);
  // Reached only when no list is stored: the default list is built and written, so this getter can
  // change the preferences.
  auto list = storedOrDefaultPortList();
  if (!list) return list;
  return store(std::move(*list));
}

JsonResult<LocalStorage::PortList> LocalStorage::updatePortForwardList(const PortBinding& binding) {
  auto list = storedOrDefaultPortList();
  if (!list) return list;
  // Two absent optionals compare equal, so without this test a binding without an IP would match
  // each entry that has none.
  const bool movesAnIp = binding.bindIP && !binding.bindIP->empty();
  bool found = false;
  // The loop goes on after the port is found, because a later entry may still hold the IP.
  for (auto& entry : *list) {
    // Freeing first means rebinding an IP to the port that already holds it keeps it bound.
    if (movesAnIp && entry.bindIP == binding.bindIP) makeFree(entry);
    if (entry.port == binding.port) {
      bindEntry(entry, binding);
      found = true;
    }
  }
  // A port that is not listed goes to the front, whether or not it lies in the range.
  if (!found) {
    PortForwardModel entry = freePortEntry(binding.port);
    bindEntry(entry, binding);
    list->insert(list->begin(), std::move(entry));
  }
  return store(std::move(*list));
}

JsonResult<LocalStorage::PortList> LocalStorage::freePortForward(const std::string& port) {
  auto list = storedOrDefaultPortList();
  if (!list) return list;
  // An unknown port changes no entry, but the list is still written.
  for (auto& entry : *list) {
    if (entry.port == port) makeFree(entry);
  }
  return store(std::move(*list));
}

JsonResult<LocalStorage::PortList> LocalStorage::freePortForwardList() {
  auto list = storedOrDefaultPortList();
  if (!list) return list;
  for (auto& entry : *list) makeFree(entry);
  return store(std::move(*list));
}

JsonResult<LocalStorage::PortList> LocalStorage::updateSetPort() {
  auto stored = storedPortList();
  if (!stored) return stored.error();
  auto range = portRange();
  if (!range) return range.error();
  if (!*stored) return store(defaultList(range->begin, range->end));
  PortList kept;
  // Keeps the order and adds nothing: a port of the range that is missing from the stored list
  // stays missing. rebuiltForRange is what fills a range.
  for (auto& entry : **stored) {
    if (portInRange(entry.port, range->begin, range->end) || isBound(entry)) kept.push_back(std::move(entry));
  }
  return store(std::move(kept));
}

JsonResult<LocalStorage::PortList> LocalStorage::updateBeginPortAndEndPort(long long begin, long long end) {
  auto stored = storedPortList();
  if (!stored) return stored.error();
  // The new range is not saved to the preferences here.
  return store(rebuiltForRange(stored->value_or(PortList{}), begin, end));
}

std::optional<JsonError> LocalStorage::addTodayList(const TodayListModel& entry) {
  auto stored = storedJson(preferences_, prefs::kTodayListData);
  if (!stored) return stored.error();
  boost::json::array list;
  if (*stored) {
    if (!(*stored)->is_array()) return storeError(prefs::kTodayListData, "not a list");
    // The raw JSON is extended without decoding it, so older entries are written back even if they
    // would not decode.
    list = std::move((*stored)->as_array());
  }
  list.insert(list.begin(), entry.toJson());
  preferences_.setText(prefs::kTodayListData, toJsonText(list));
  return std::nullopt;
}

// Replaces the text without reading it, so an unreadable list is overwritten as well.
void LocalStorage::updateTodayList(const std::vector<TodayListModel>& list) {
  preferences_.setText(prefs::kTodayListData, toJsonText(writeModelList(list)));
}

JsonResult<std::optional<std::vector<TodayListModel>>> LocalStorage::getTodayList() const {
  return storedList<TodayListModel>(preferences_, prefs::kTodayListData);
}

JsonResult<std::optional<std::vector<CountryModel>>> LocalStorage::getAreaJsonList() const {
  return storedDocument<std::vector<CountryModel>>(preferences_, prefs::kAreaJson, readAreaList);
}

JsonResult<std::optional<IspCountries>> LocalStorage::getIspJsonMap() const {
  return storedDocument<IspCountries>(preferences_, prefs::kIspJson, readIspList);
}

JsonResult<std::optional<PostalCountries>> LocalStorage::getPostalJsonMap() const {
  return storedDocument<PostalCountries>(preferences_, prefs::kPostalJson, readPostalList);
}

// The text is stored as given; whether it decodes shows only when the getter reads it.
void LocalStorage::setAreaJson(const std::string& text) { preferences_.setText(prefs::kAreaJson, text); }
void LocalStorage::setIspJson(const std::string& text) { preferences_.setText(prefs::kIspJson, text); }
void LocalStorage::setPostalJson(const std::string& text) { preferences_.setText(prefs::kPostalJson, text); }

}  // namespace app
