#pragma once
// The profiles the user switched on for the port menus, kept as a JSON array of profile
// objects under "fingerprintBrowser_open_list", the one switched on last first. Read afresh
// each time: the preference is the only copy.
#include <vector>

#include "pages/home/model/FingerprintBrowserModel.h"

namespace app {

class PreferencesStore;

class FingerprintOpenList {
 public:
  explicit FingerprintOpenList(PreferencesStore& preferences) : preferences_(preferences) {}

  // In stored order; an entry that no longer reads as a profile is left out.
  std::vector<FingerprintBrowserModel> read() const;
  // In front, without looking for an entry of the same profile.
  void add(const FingerprintBrowserModel& profile);
  // Every BitBrowser entry with the profile's "id" and every AdsPower entry with its
  // "user_id"; entries of other types stay.
  void remove(const FingerprintBrowserModel& profile);

 private:
  PreferencesStore& preferences_;
};

}  // namespace app
