/*
 * Binds up to num IPs of the account's today list on consecutive ports and answers with their
 * rows, as JSON or text. Checks that await nothing come first: login, port range, port refusal.
 * The balance gate then caps the count, the today list is fetched, and bindOnline walks it in list
 * order through bindTodayLine, which starts the reports of each binding; one operation log for the
 * whole call follows.
 */
#include <boost/asio/this_coro.hpp>

#include <algorithm>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"
#include "newProxy/extract/BalanceGate.h"
#include "newProxy/extract/ExtractAnswer.h"
#include "newProxy/extract/ExtractPorts.h"
#include "newProxy/extract/ExtractionRoutes.h"
#include "newProxy/extract/TodayList.h"
#include "newProxy/service/ServiceCalls.h"

namespace engine::extract {

namespace asio = boost::asio;
using namespace engine::service;

namespace {

// Online IPs that pass the filters, at most limit of them, on consecutive ports, until the caller
// is gone.
asio::awaitable<std::vector<IpOutList>> bindOnline(const api::ApiCall& call,
                                                   std::shared_ptr<const ServiceContext> context,
                                                   const std::vector<IpInfo>& lines, const TodayFilters& filters,
                                                   std::size_t limit, int firstPort, int lastPort,
                                                   const EngineAccount& account) {
  std::vector<IpOutList> rows;
  int port = firstPort;
  for (const IpInfo& line : lines) {
    if (line.isOffline()) continue;
    // With ports 9000 to 9001 and a limit of 5, two successful bindings take port to 9002 and end
    // the loop with two rows.
    if (rows.size() >= limit || port > lastPort) break;
    if (!filters.matches(line)) continue;
    // Asked again before each binding, since the binding is what spends; rows already bound are
    // kept.
    if (call.callerGone()) break;
    auto row = co_await bindTodayLine(context, line, brindle::BdDecode(line.sn, context->cipherKey), port, "2",
                                      account);
    // A failed binding leaves port as it is, so the next matching line tries the same port and the
    // rows stay without a gap.
    if (!row) continue;
    rows.push_back(std::move(*row));
    ++port;
  }
  co_return rows;
}

}  // namespace

asio::awaitable<ApiReply> GetTodayRandomIp(const api::ApiCall& call, std::shared_ptr<const ServiceContext> context) {
  const EngineAccount account = context->state.account();
  if (account.username.empty() || account.session.empty()) co_return shortTextAnswer(kPleaseLoginAgain);
  const ExtractQuery query(call.request.target());
  const std::string t = query.get("t", "txt");
  const auto range = portRange(query.get("port", defaultFirstPort(context->state)), query.get("num", "1"));
  if (!range) co_return failureAnswer(t, kChangeParameters);
  const TodayFilters filters = TodayFilters::of(query);
  if (const auto refusal = portRefusal(*context, range->port)) co_return failureAnswer(t, *refusal);

  const auto gate = co_await balanceGate(*context, account, DrawCount::ipNum);
  if (!gate.count) co_return failureAnswer(t, gate.failure);
  const auto lines = co_await fetchTodayList(*context, account);
  if (!lines) co_return failureAnswer(t, kChangeParameters);
  // A gate count of 3 with num=10 gives a limit of 3.
  const auto limit = static_cast<std::size_t>(std::min<std::int64_t>(*gate.count, range->num));
  const auto rows = co_await bindOnline(call, context, *lines, filters, limit, range->port,
                                        lastBindablePort(context->state), account);
  // Only a call that bound nothing ends here: bindings made before the caller left still go into
  // the operation log below.
  if (rows.empty() && call.callerGone()) co_return api::callerGoneReply();

  const auto executor = co_await asio::this_coro::executor;

  startReport(context, executor, ServiceServer::pc, "/log/operate",
              operateLogForm("client_api_24_random", countAndExitIps(rows)));
  if (t == "json") {
    if (rows.empty()) co_return JsonReturn(1, kNoMatchingIp);
    co_return rowsAnswer(1, "ok", rows);
  }
  if (rows.empty()) co_return textAnswer(std::string(" ") + kNoMatchingIp);
  co_return textAnswer(ipOutText(rows, limit));
}

}  // namespace engine::extract
