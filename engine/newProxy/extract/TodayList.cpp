/*
 * Fetches the account's today list, filters its lines and binds a chosen one to a port. The
 * filters are folded once per request in TodayFilters::of, then matches compares them with each
 * line. bindTodayLine deciphers the line's address and server, waits for PortAutoIp, and starts
 * the two reports only once the port is bound, so a failed binding reports nothing.
 */
#include "newProxy/extract/TodayList.h"

#include <boost/asio/this_coro.hpp>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/extract/folding/CaseFolding.h"
#include "newProxy/service/PortAutoIp.h"
#include "newProxy/service/ServiceCalls.h"

namespace engine::extract {

namespace asio = boost::asio;
using namespace engine::service;

namespace {

// An unset filter accepts every value, even an empty one. A set one is compared with the value
// stripped and folded here, so "New York" is compared as "newyork".
bool sameOrUnset(const std::string& foldedFilter, const std::string& value) {
  return foldedFilter.empty() || foldedFilter == caseFolded(withoutBlanks(value));
}

}  // namespace

TodayFilters TodayFilters::of(const ExtractQuery& query) {
  return TodayFilters{caseFolded(allMeansNone(query.get("country", "all"))),
                      caseFolded(allMeansNone(withoutBlanks(query.get("state", "all")))),
                      caseFolded(allMeansNone(withoutBlanks(query.get("city", "all")))),
                      caseFolded(allMeansNone(withoutBlanks(query.get("isp"))))};
}

bool TodayFilters::matches(const IpInfo& line) const {
  return sameOrUnset(country, line.country) && sameOrUnset(city, line.city) && sameOrUnset(state, line.state) &&
         sameOrUnset(isp, line.isp);
}

asio::awaitable<std::optional<std::vector<IpInfo>>> fetchTodayList(const ServiceContext& context,
                                                                   const EngineAccount& account) {
  const auto reply = co_await postService(context, ServiceServer::resource, "/api/get_tl",
                                          todayListForm(account.username, context.cipherKey));
  if (!reply.body || reply.body->empty()) co_return std::nullopt;
  IpListRes list = readIpListRes(*reply.body);
  // A list that is returned therefore holds at least one line.
  if (list.code != 0 || list.data.empty()) co_return std::nullopt;
  co_return std::move(list.data);
}

std::string todayArea(const IpInfo& line) { return withoutBlanks(line.country) + "-" + withoutBlanks(line.city); }

asio::awaitable<std::optional<IpOutList>> bindTodayLine(std::shared_ptr<const ServiceContext> context,
                                                        const IpInfo& line, std::string sn, int port,
                                                        std::string useType, const EngineAccount& account) {
  // key refers into the context, so the context is passed on by copy below: moving it away could
  // end the key's life before the reports use it. line is also read after the wait, so the caller
  // must keep it alive until then.
  const std::string& key = context->cipherKey;
  const std::string exitIp = trimWhiteSpace(brindle::BdDecode(line.ip, key));
  AutoIpLine autoIp{port,      std::move(sn), brindle::BdDecode(line.server, key), withoutBlanks(line.country),
                    withoutBlanks(line.city), trimWhiteSpace(line.forward), kIspIpTime, exitIp, line.isp, true};
  const bool bound = co_await PortAutoIp(context, std::move(autoIp));
  if (!bound) co_return std::nullopt;
  const auto executor = co_await asio::this_coro::executor;
  startReport(context, executor, ServiceServer::pc, "/v2/log/tiqu", extractLogForm(useType, exitIp));
  startReport(context, executor, ServiceServer::resource, "/api/put_tl",
              putTodayForm(line.sn, line.server, exitIp, todayArea(line), account.username, key));
  // The row gives the account's server and the bound port as the place to connect to, and the
  // place names as the list has them, blanks included.
  co_return IpOutList{account.server, port, line.country, line.state, line.city, line.postal, exitIp};
}

}  // namespace engine::extract
