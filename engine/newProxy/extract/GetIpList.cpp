/*
 * Answers a request for proxy lines by getting lines from the service, binding them to consecutive
 * local ports and returning the bound rows as text or JSON. The checks run in a fixed order
 * (login, port range, port refusal, balance), and only then are lines requested. Serial numbers,
 * servers and exit IPs arrive encoded and are decoded with the context's cipher key while binding.
 * A request with t set to "free" branches off early and only releases its ports.
 */
#include <boost/asio/this_coro.hpp>

#include <algorithm>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/extract/BalanceGate.h"
#include "newProxy/extract/ExtractAnswer.h"
#include "newProxy/extract/ExtractPorts.h"
#include "newProxy/extract/ExtractQuery.h"
#include "newProxy/extract/ExtractionRoutes.h"
#include "newProxy/service/PortAutoIp.h"
#include "newProxy/service/ServiceCalls.h"
#include "newProxy/service/ServiceReplies.h"

namespace engine::extract {

namespace asio = boost::asio;
using namespace engine::service;

namespace {

// The range is half open: port 5000 with num 3 frees 5000, 5001 and 5002.
void freePorts(EngineState& state, const PortRange& range) {
  for (int port = range.port; port < range.port + range.num; ++port) state.freeSession(port);
}

// The values are given by position, so their order must follow the fields of LineListQuery. The
// count sent is the one already capped by the balance, not the num of the request.
LineListQuery lineListQuery(const ExtractQuery& query, std::int64_t asked) {
  return LineListQuery{countryFilter(query.get("country", "all")),
                       allMeansNone(query.get("city", "all")),
                       allMeansNone(query.get("zip", "all")),
                       allMeansNone(query.get("state", "all")),
                       allMeansNone(query.get("isp")),
                       std::to_string(asked),
                       query.get("start"),
                       query.get("end")};
}

// A missing or empty body, a nonzero code and an empty list all become nullopt, so a caller that
// gets a value has at least one line to bind.
asio::awaitable<std::optional<std::vector<IpInfo>>> fetchLineList(const ServiceContext& context,
                                                                  const EngineAccount& account,
                                                                  const LineListQuery& query) {
  const auto reply = co_await postService(context, ServiceServer::resource, "/api/v2/get_line_list",
                                          lineListForm(query, account, context.cipherKey));
  if (!reply.body || reply.body->empty()) co_return std::nullopt;
  IpListRes list = readIpListRes(*reply.body);
  if (list.code != 0 || list.data.empty()) co_return std::nullopt;
  // The move is spelled out because data is a member of list, and co_return moves implicitly only
  // from a whole local variable.
  co_return std::move(list.data);
}

// Binds every line the service gave on consecutive ports, until the caller is gone; a line that
// cannot be bound leaves its port to the next one.
asio::awaitable<std::vector<IpOutList>> bindLines(const api::ApiCall& call,
                                                  std::shared_ptr<const ServiceContext> context,
                                                  const std::vector<IpInfo>& lines, int firstPort, int lastPort,
                                                  const std::string& server) {
  const auto executor = co_await asio::this_coro::executor;
  // This reference survives the waits below because the coroutine holds its own shared_ptr to the
  // context.
  const std::string& key = context->cipherKey;
  std::vector<IpOutList> rows;
  int port = firstPort;
  for (const IpInfo& line : lines) {
    // lastPort is inclusive: with ports 5000 to 5001 and three lines that bind, the third finds
    // port at 5002 and the loop ends. Rows bound before a stop are still returned.
    if (port > lastPort || call.callerGone()) break;
    const std::string exitIp = brindle::BdDecode(line.ip, key);
    AutoIpLine autoIp{port, brindle::BdDecode(line.sn, key), brindle::BdDecode(line.server, key),
                      withoutBlanks(line.country), withoutBlanks(line.city), line.forward, kIspIpTime, exitIp,
                      line.isp, false};
    const bool bound = co_await PortAutoIp(context, std::move(autoIp));
    if (!bound) continue;
    // Started without waiting, so the outcome of the report does not affect the row.
    startReport(context, executor, ServiceServer::pc, "/v2/log/tiqu", extractLogForm("1", exitIp));
    rows.push_back(IpOutList{server, port, line.country, line.state, line.city, line.postal, exitIp});
    ++port;
  }
  co_return rows;
}

// Each IP is followed by a comma, the last one too, so rows a and b give "a,b,".
std::string everyRowIp(const std::vector<IpOutList>& rows) {
  std::string param;
  for (const auto& row : rows) param += row.ip + ",";
  return param;
}

}  // namespace

asio::awaitable<ApiReply> GetIpList(const api::ApiCall& call, std::shared_ptr<const ServiceContext> context) {
  const EngineAccount account = context->state.account();
  // This runs before the query is parsed, so the answer is short text whatever t asks for.
  if (account.session.empty()) co_return shortTextAnswer(kPleaseLoginAgain);
  const ExtractQuery query(call.request.target());
  const std::string t = query.get("t", "txt");
  const auto range = portRange(query.get("port", defaultFirstPort(context->state)), query.get("num", "1"));
  if (!range) co_return failureAnswer(t, kChangeParameters);
  // Freeing needs a login and a valid range, but comes before the port refusal and balance checks,
  // so neither can block a release.
  if (t == "free") {
    freePorts(context->state, *range);
    co_return shortTextAnswer("success");
  }

  if (const auto refusal = portRefusal(*context, range->port)) co_return failureAnswer(t, *refusal);

  const auto gate = co_await balanceGate(*context, account, DrawCount::byFlavour);
  if (!gate.count) co_return failureAnswer(t, gate.failure);
  // A count of 3 with num 10 asks for 3 lines. The explicit template argument converts both sides
  // to one type.
  const std::int64_t asked = std::min<std::int64_t>(*gate.count, range->num);
  // Checked again after the balance wait, so no lines are requested for a caller who has left.
  if (call.callerGone()) co_return api::callerGoneReply();
  const auto lines = co_await fetchLineList(*context, account, lineListQuery(query, asked));
  if (!lines) co_return failureAnswer(t, kChangeParameters);
  const auto rows =
      co_await bindLines(call, context, *lines, range->port, lastBindablePort(context->state), account.server);
  // This must come before the plain empty check, which would otherwise report a departed caller as
  // bad parameters. If some rows were bound, the answer is built even when the caller has gone.
  if (rows.empty() && call.callerGone()) co_return api::callerGoneReply();
  if (rows.empty()) co_return failureAnswer(t, kChangeParameters);

  // JSON answers return here, so the operate report below is sent only for the text form.
  if (t == "json") co_return rowsAnswer(1, "ok", rows);
  const auto executor = co_await asio::this_coro::executor;
  startReport(context, executor, ServiceServer::pc, "/log/operate",
              operateLogForm("client_api", everyRowIp(rows)));
  co_return textAnswer(ipOutText(rows, static_cast<std::size_t>(asked)));
}

}  // namespace engine::extract
