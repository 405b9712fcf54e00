#pragma once
// The query values of one today-list link view: created empty ("none") when the view is
// built, written by its filter panel and read by its link, example and code sample. Which of
// them a view uses depends on its endpoint.
#include <cstdint>
#include <optional>
#include <string>

#include "common/Observable.h"

namespace app {

// The three today-list endpoints, in the order of the chooser's buttons.
enum class TodayListApiKind { randomIp, proxyList, customIp };

struct TodayListApiFilterValues {
  explicit TodayListApiFilterValues(TodayListApiKind kind) : kind(kind) {}

  // Whether the view of this kind passes the value to its panel; the format always.
  bool hasLocation() const { return kind != TodayListApiKind::customIp; }
  bool hasIpCount() const { return kind != TodayListApiKind::customIp; }
  bool hasStartPort() const { return kind != TodayListApiKind::proxyList; }

  // Every value back to none.
  void clear() {
    countryValue.set(std::nullopt);
    stateValue.set(std::nullopt);
    cityValue.set(std::nullopt);
    ispValue.set(std::nullopt);
    formatValue.set(std::nullopt);
    ipCountValue.set(std::nullopt);
    startPortValue.set(std::nullopt);
  }

  const TodayListApiKind kind;
  Observable<std::optional<std::string>> countryValue;
  Observable<std::optional<std::string>> stateValue;
  Observable<std::optional<std::string>> cityValue;
  Observable<std::optional<std::string>> ispValue;
  Observable<std::optional<std::string>> formatValue;
  Observable<std::optional<std::int64_t>> ipCountValue;
  Observable<std::optional<std::string>> startPortValue;
};

}  // namespace app
