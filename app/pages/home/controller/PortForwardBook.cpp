/*
 * Keeps the list of port entries and its stored copy in step. A change works on a copy of the
 * current list and hands it to commit, which writes the preference text and then publishes the
 * list. load publishes what storage holds without writing it back, and marks the book as loaded,
 * which trim requires.
 */
#include "pages/home/controller/PortForwardBook.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "common/JsonFields.h"
#include "common/JsonText.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

// The whole text has to be a number: "8080" gives 8080, while "", " 80", "80a" and a value too
// large for long long give nullopt.
std::optional<long long> number(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

long long rangeEnd(const PreferencesStore& preferences, const char* key, long long fallback) {
  const auto text = preferences.textValue(key);
  if (!text || text->empty()) return fallback;
  return number(*text).value_or(fallback);
}

}  // namespace

std::optional<JsonError> PortForwardBook::load() {
  auto stored = storage_.getPortForwardList();
  // A failed read returns before anything is published, so the list and loaded_ stay as they were.
  if (!stored) return stored.error();
  published_.set(std::move(*stored));
  loaded_ = true;
  return std::nullopt;
}

std::optional<PortForwardModel> PortForwardBook::entry(const std::string& port) const {
  const auto& entries = list();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.port == port; });
  if (found == entries.end()) return std::nullopt;
  return *found;
}

bool PortForwardBook::holds(const PortForwardModel& entry) const {
  const auto current = this->entry(entry.port);
  // Entries are compared through their JSON, so a change in any field written there counts as a
  // different entry.
  return current && current->toJson() == entry.toJson();
}

std::vector<std::string> PortForwardBook::bind(const PortBinding& binding) { return put(binding, true); }

void PortForwardBook::recordEngineBinding(const PortBinding& binding) { (void)put(binding, false); }

// Returns the other ports that lost the IP to this binding. If 10001 holds an IP that is now bound
// to 10002, 10001 is freed and returned. With freeSameIp false, as for recordEngineBinding, other
// entries with the same IP are left alone.
std::vector<std::string> PortForwardBook::put(const PortBinding& binding, bool freeSameIp) {
  PortList next = list();
  // An absent or empty IP must not free anything, since it would match every entry that equally
  // has none.
  const bool movesAnIp = freeSameIp && binding.bindIP && !binding.bindIP->empty();
  std::vector<std::string> moved;
  bool found = false;
  for (auto& entry : next) {
    // Freeing first means rebinding an IP to the port that already holds it keeps it bound.
    if (movesAnIp && entry.bindIP == binding.bindIP) {
      makeFree(entry);
      if (entry.port != binding.port) moved.push_back(entry.port);
    }
    if (entry.port == binding.port) {
      bindEntry(entry, binding);
      found = true;
    }
  }
  if (!found) {
    PortForwardModel added;
    added.port = binding.port;
    bindEntry(added, binding);
    // A port not yet in the book goes to the front of the list.
    next.insert(next.begin(), std::move(added));
  }
  commit(std::move(next));
  return moved;
}

void PortForwardBook::free(const std::string& port) {
  PortList next = list();
  for (auto& entry : next) {
    if (entry.port == port) makeFree(entry);
  }
  commit(std::move(next));
}

// The entries are a snapshot taken earlier. A port is freed if its present JSON still equals the
// snapshot's, so one that was rebound in the meantime keeps its new binding.
void PortForwardBook::freeUnchanged(const PortList& entries) {
  if (entries.empty()) return;
  std::map<std::string, boost::json::object> given;
  for (const auto& entry : entries) given.emplace(entry.port, entry.toJson());
  PortList next = list();
  for (auto& entry : next) {
    const auto found = given.find(entry.port);
    if (found != given.end() && found->second == entry.toJson()) makeFree(entry);
  }
  commit(std::move(next));
}

void PortForwardBook::freeAndTrim(const std::string& port) {
  PortList next = list();
  for (auto& entry : next) {
    if (entry.port == port) makeFree(entry);
  }
  // Trimming spares bound entries, so it has to follow the freeing for the port just freed to be
  // dropped when it lies outside the range.
  trimToRange(next);
  commit(std::move(next));
}

void PortForwardBook::freeAllAndTrim() {
  PortList next = list();
  for (auto& entry : next) makeFree(entry);
  trimToRange(next);
  commit(std::move(next));
}

void PortForwardBook::trim() {
  // Before a successful load the list does not reflect storage, and committing it would overwrite
  // the stored entries.
  if (!loaded_) return;
  PortList next = list();
  trimToRange(next);
  commit(std::move(next));
}

void PortForwardBook::replace(PortList list) { commit(std::move(list)); }

const PortForwardBook::PortList& PortForwardBook::rebuildForRange(long long begin, long long end) {
  commit(rebuiltForRange(list(), begin, end));
  return list();
}

const PortForwardBook::PortList& PortForwardBook::dropOutsideRange(long long begin, long long end) {
  PortList next = list();
  // Bound entries outside the range go as well, unlike in trimToRange.
  std::erase_if(next, [&](const PortForwardModel& entry) { return !portInRange(entry.port, begin, end); });
  commit(std::move(next));
  return list();
}

void PortForwardBook::trimToRange(PortList& list) const {
  // The range is read from the preferences at each trim, so a changed setting counts from the next
  // one; an end that is missing, empty or not a number falls back to its default.
  const long long begin = rangeEnd(preferences_, prefs::kBeginPort, LocalStorage::kDefaultBeginPort);
  const long long end = rangeEnd(preferences_, prefs::kEndPort, LocalStorage::kDefaultEndPort);
  std::erase_if(list, [&](const PortForwardModel& entry) { return !portInRange(entry.port, begin, end) && !isBound(entry); });
}

void PortForwardBook::commit(PortList list) {
  // The text is made first because the next line moves the list away.
  preferences_.setText(prefs::kPortForwardListData, toJsonText(writeModelList(list)));
  published_.set(std::move(list));
}

}  // namespace app
