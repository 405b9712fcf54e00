#pragma once
// Countries of the stored today list with their states, cities and ISPs, for the filters of
// the today-list extraction page; built by the application.
#include <boost/json/object.hpp>

#include <string>
#include <utility>
#include <vector>

namespace app {

struct TodayListApiFiltrateStateModel {
  std::string state;
  std::vector<std::string> city;  // distinct, in first-seen order

  boost::json::object toJson() const;
};

struct TodayListApiFiltrateModel {
  TodayListApiFiltrateModel(std::string country, std::vector<TodayListApiFiltrateStateModel> state,
                            std::vector<std::string> isp)
      : country(std::move(country)), state(std::move(state)), isp(std::move(isp)) {}

  std::string country;
  std::vector<TodayListApiFiltrateStateModel> state;
  std::vector<std::string> isp;  // distinct, in first-seen order
  std::vector<std::string> allStates;
  std::vector<std::string> allCities;

  boost::json::object toJson() const;
};

}  // namespace app
