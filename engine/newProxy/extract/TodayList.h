#pragma once
// What the three today-list endpoints share: their filters and the fetch of the account's
// today list.
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "newProxy/EngineAccount.h"
#include "newProxy/extract/ExtractAnswer.h"
#include "newProxy/extract/ExtractQuery.h"
#include "newProxy/service/ServiceContext.h"
#include "newProxy/service/ServiceReplies.h"

namespace engine::extract {

// Each set filter must equal the line's value without blanks, ignoring case: the filters are
// kept case-folded (caseFolded), the line's values are folded to compare.
struct TodayFilters {
  std::string country;
  std::string state;
  std::string city;
  std::string isp;

  static TodayFilters of(const ExtractQuery& query);
  bool matches(const service::IpInfo& line) const;
};

// The lines of the account's today list; nullopt when the request failed, answered empty or
// with a code other than 0, or gave no lines.
boost::asio::awaitable<std::optional<std::vector<service::IpInfo>>> fetchTodayList(
    const service::ServiceContext& context, const EngineAccount& account);

// "area" of a today-list report: country "-" city, both without blanks.
std::string todayArea(const service::IpInfo& line);

// Binds one today-list IP (sn already deciphered) on port and starts its reports: the
// extraction log with useType and the today-list report with sn and server as the service
// gave them. The answer's row, or nullopt when the IP could not be bound.
boost::asio::awaitable<std::optional<IpOutList>> bindTodayLine(std::shared_ptr<const service::ServiceContext> context,
                                                               const service::IpInfo& line, std::string sn, int port,
                                                               std::string useType, const EngineAccount& account);

}  // namespace engine::extract
