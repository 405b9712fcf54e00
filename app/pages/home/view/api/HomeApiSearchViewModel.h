#pragma once
// What the today-list filter panel does with a choice: it writes the link view's values and
// narrows the home controller's option lists (a country to its states, cities and ISPs, a
// state to its cities). The panel's widgets only forward the user's taps and typing here.
#include <cstdint>
#include <string>
#include <vector>

#include "pages/home/view/api/TodayListApiFilterValues.h"

namespace app {

class HomePageController;

class HomeApiSearchViewModel {
 public:
  HomeApiSearchViewModel(HomePageController& home, TodayListApiFilterValues& values) : home_(home), values_(values) {}

  void chooseCountry(const std::string& country);
  void chooseState(const std::string& state);
  void chooseCity(const std::string& city) { values_.cityValue.set(city); }
  void chooseIsp(const std::string& isp) { values_.ispValue.set(isp); }
  void chooseFormat(const std::string& format) { values_.formatValue.set(format); }
  void chooseStartPort(const std::string& port) { values_.startPortValue.set(port); }
  // Each edit of the IP num field, with the field's digits.
  void setIpCountText(const std::string& digits) { values_.ipCountValue.set(ipCountFromText(digits)); }
  // Every value given to the panel back to none; the option lists keep their narrowing.
  void clear() { values_.clear(); }

  // "007" counts 7; an empty field, or more digits than a whole number holds, counts 1.
  static std::int64_t ipCountFromText(const std::string& digits);
  // The options whose text contains the typed text, both in lower case; all for "".
  static std::vector<std::string> matching(const std::vector<std::string>& options, const std::string& typed);

 private:
  HomePageController& home_;
  TodayListApiFilterValues& values_;
};

}  // namespace app
