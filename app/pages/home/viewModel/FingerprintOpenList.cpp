/*
 * Keeps a list of profiles as JSON text in one preference. Each call parses that text anew, and an
 * edit writes the whole array back. Reading turns entries into models, while adding and removing
 * work on the raw JSON, so an entry that cannot be read as a profile is hidden from readers yet
 * survives edits of other entries.
 */
#include "pages/home/viewModel/FingerprintOpenList.h"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>

#include <optional>

#include "common/JsonText.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/PreferencesStore.h"

namespace app {
namespace {

// The stored array; an unreadable text counts as no list at all.
std::optional<boost::json::array> storedArray(const PreferencesStore& preferences) {
  const auto text = preferences.textValue(prefs::kFingerprintBrowserOpenList);
  if (!text) return std::nullopt;
  boost::system::error_code error;
  auto parsed = boost::json::parse(*text, error);
  if (error || !parsed.is_array()) return std::nullopt;
  return std::move(parsed.as_array());
}

// Compared as double, so a stored 1 and 1.0 both match type 1, while the text "1" does not.
bool hasType(const boost::json::object& entry, std::int64_t type) {
  const auto* value = entry.if_contains("type");
  return value && value->is_number() && value->to_number<double>() == static_cast<double>(type);
}

// A null in the profile matches nothing, not even a stored null; otherwise profiles without an id
// would all count as the same one.
bool sameMember(const boost::json::object& entry, const char* key, const boost::json::object& profile) {
  const auto* stored = entry.if_contains(key);
  const auto* wanted = profile.if_contains(key);
  return stored && wanted && !wanted->is_null() && *stored == *wanted;
}

// The entry's own type picks the key that identifies it, so equal values under the other key do
// not match.
bool isEntryOf(const boost::json::value& entry, const boost::json::object& profile) {
  const auto* object = entry.if_object();
  if (!object) return false;
  return (hasType(*object, 1) && sameMember(*object, "id", profile)) ||
         (hasType(*object, 2) && sameMember(*object, "user_id", profile));
}

}  // namespace

std::vector<FingerprintBrowserModel> FingerprintOpenList::read() const {
  std::vector<FingerprintBrowserModel> list;
  const auto stored = storedArray(preferences_);
  if (!stored) return list;
  for (const auto& entry : *stored) {
    if (!entry.is_object()) continue;
    if (auto profile = FingerprintBrowserModel::fromJson(entry.as_object())) list.push_back(*std::move(profile));
  }
  return list;
}

void FingerprintOpenList::add(const FingerprintBrowserModel& profile) {
  // With no readable list this starts from an empty one, and the write below then replaces an
  // unreadable text.
  boost::json::array list = storedArray(preferences_).value_or(boost::json::array{});
  list.insert(list.begin(), profile.toJson());
  preferences_.setText(prefs::kFingerprintBrowserOpenList, toJsonText(list));
}

void FingerprintOpenList::remove(const FingerprintBrowserModel& profile) {
  auto list = storedArray(preferences_);
  if (!list) return;
  const boost::json::object wanted = profile.toJson();
  // Runs from the back because erasing shifts the later entries down: after index 1 of 3 goes, the
  // old index 2 sits at 1 and has already been checked.
  for (auto i = list->size(); i-- > 0;) {
    if (isEntryOf((*list)[i], wanted)) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
  }
  preferences_.setText(prefs::kFingerprintBrowserOpenList, toJsonText(*list));
}

}  // namespace app
