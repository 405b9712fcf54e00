/*
 * Lists the online lines of today's list that pass the request's filters, without binding them to
 * ports. After the login, num and balance checks, the fetched list goes through listedLines, which
 * filters, decodes and caps it in one pass. The rows then feed both the report and the answer.
 */
#include <boost/asio/this_coro.hpp>

#include <algorithm>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"
#include "newProxy/extract/BalanceGate.h"
#include "newProxy/extract/ExtractAnswer.h"
#include "newProxy/extract/ExtractionRoutes.h"
#include "newProxy/extract/TodayList.h"
#include "newProxy/service/ServiceCalls.h"

namespace engine::extract {

namespace asio = boost::asio;
using namespace engine::service;

namespace {

// The limit counts kept rows, not lines read, and list order is preserved. With limit 2 and the
// lines offline, match, no match, match, the second and fourth are returned.
std::vector<TodayProxyList> listedLines(const std::vector<IpInfo>& lines, const TodayFilters& filters,
                                        std::size_t limit, const std::string& server, const std::string& key) {
  std::vector<TodayProxyList> rows;
  for (const IpInfo& line : lines) {
    if (line.isOffline()) continue;
    if (rows.size() >= limit) break;
    // Filters see the line as the service sent it, with its IP and serial still encoded; decoding
    // is done only for lines that are kept.
    if (!filters.matches(line)) continue;
    rows.push_back(TodayProxyList{server, line.country, line.state, line.city, line.postal,
                                  brindle::BdDecode(line.ip, key), brindle::BdDecode(line.sn, key)});
  }
  return rows;
}

}  // namespace

asio::awaitable<ApiReply> GetTodayProxyList(const api::ApiCall& call, std::shared_ptr<const ServiceContext> context) {
  const EngineAccount account = context->state.account();
  if (account.username.empty() || account.session.empty()) co_return shortTextAnswer(kPleaseLoginAgain);
  const ExtractQuery query(call.request.target());
  const std::string t = query.get("t", "txt");
  const auto num = extractNum(query.get("num", "1"));
  if (!num) co_return failureAnswer(t, kChangeParameters);
  const TodayFilters filters = TodayFilters::of(query);

  const auto gate = co_await balanceGate(*context, account, DrawCount::ipNum);
  if (!gate.count) co_return failureAnswer(t, gate.failure);
  const auto lines = co_await fetchTodayList(*context, account);
  if (!lines) co_return failureAnswer(t, kChangeParameters);
  // The smaller number wins: a count of 3 with num 10 lists at most 3 rows. Reading the count is
  // valid because an empty one has already returned above.
  const auto limit = static_cast<std::size_t>(std::min<std::int64_t>(*gate.count, *num));
  const auto rows = listedLines(*lines, filters, limit, account.server, context->cipherKey);

  const auto executor = co_await asio::this_coro::executor;

  // Sent before the answer is chosen, so a search without matches is reported too.
  startReport(context, executor, ServiceServer::pc, "/log/operate",
              operateLogForm("client_api_24_list", countAndExitIps(rows)));
  const std::string noMatch = std::string(" ") + kNoMatchingIp;
  if (t == "json") {
    // An empty result carries code -1 and a filled one 1, so a JSON client can tell them apart
    // without looking at the rows.
    if (rows.empty()) co_return JsonReturn(-1, noMatch);
    co_return rowsAnswer(1, "ok", rows);
  }
  if (rows.empty()) co_return textAnswer(noMatch);
  co_return textAnswer(todayProxyText(rows, limit));
}

}  // namespace engine::extract
