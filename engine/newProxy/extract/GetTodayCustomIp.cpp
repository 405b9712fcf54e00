/*
 * Binds the lines of today's list whose serial number equals the request's sn, starting at one
 * local port, and answers with the bound rows. Login, port and balance checks come first, then the
 * list is fetched and bindMatching decodes and compares each serial. Finding no match is not a
 * failure: an empty result is still reported and answered, unless the caller has left.
 */
#include <boost/asio/this_coro.hpp>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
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

// Every IP of the list with that serial number, online or not, on consecutive ports, until the
// caller is gone.
asio::awaitable<std::vector<IpOutList>> bindMatching(const api::ApiCall& call,
                                                     std::shared_ptr<const ServiceContext> context,
                                                     const std::vector<IpInfo>& lines, const std::string& sn,
                                                     int firstPort, int lastPort, const EngineAccount& account) {
  std::vector<IpOutList> rows;
  int port = firstPort;
  for (const IpInfo& line : lines) {
    if (port > lastPort) break;
    std::string lineSn = brindle::BdDecode(line.sn, context->cipherKey);
    // The list carries serials encoded, so they are compared after decoding. The loop goes on
    // after a match: two lines with the same serial starting at 5000 take 5000 and 5001.
    if (lineSn != sn) continue;
    // Placed after the comparison, so the check is made only when a bind, the one step here that
    // waits, is about to start.
    if (call.callerGone()) break;
    auto row = co_await bindTodayLine(context, line, std::move(lineSn), port, "4", account);
    // A failed bind skips the increment below, so the next match tries the same port and the rows
    // have no gaps.
    if (!row) continue;
    rows.push_back(std::move(*row));
    ++port;
  }
  co_return rows;
}

}  // namespace

asio::awaitable<ApiReply> GetTodayCustomIp(const api::ApiCall& call, std::shared_ptr<const ServiceContext> context) {
  const EngineAccount account = context->state.account();
  if (account.username.empty() || account.session.empty()) co_return shortTextAnswer(kPleaseLoginAgain);
  const ExtractQuery query(call.request.target());
  const std::string t = query.get("t", "txt");
  // The fixed "1" validates the starting port alone. How far the binding may run is set by
  // lastBindablePort, not by this range.
  const auto range = portRange(query.get("port", defaultFirstPort(context->state)), "1");
  if (!range) co_return failureAnswer(t, kChangeParameters);
  if (const auto refusal = portRefusal(*context, range->port)) co_return failureAnswer(t, *refusal);

  const auto gate = co_await balanceGate(*context, account, DrawCount::ipNum);
  // The count serves only as a pass or fail here; its value does not limit how many matches are
  // bound.
  if (!gate.count) co_return failureAnswer(t, gate.failure);
  const auto lines = co_await fetchTodayList(*context, account);
  if (!lines) co_return failureAnswer(t, kChangeParameters);
  const auto rows = co_await bindMatching(call, context, *lines, query.get("sn"), range->port,
                                          lastBindablePort(context->state), account);
  if (rows.empty() && call.callerGone()) co_return api::callerGoneReply();

  const auto executor = co_await asio::this_coro::executor;

  // Calling back() on an empty vector is undefined, hence the empty string when nothing was bound.
  // With several rows, only the last one's exit IP is reported.
  startReport(context, executor, ServiceServer::pc, "/log/operate",
              operateLogForm("client_api_24_custom", rows.empty() ? std::string() : rows.back().out_ip));
  if (t == "json") co_return rowsAnswer(1, "ok", rows);
  co_return textAnswer(ipOutText(rows, 1));
}

}  // namespace engine::extract
