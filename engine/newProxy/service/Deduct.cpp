/*
 * Checks a line after PortAutoIp has stored it on a port, then either empties that port or records
 * the line and reports it to the service. The record and report come only after a successful
 * check, so a failed line leaves neither.
 */
#include <boost/asio/this_coro.hpp>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/Log.h"
#include "newProxy/service/PortAutoIp.h"
#include "newProxy/service/ServiceCalls.h"

namespace engine::service {

namespace asio = boost::asio;

namespace {

// Nobody was told of a line that failed its check, so no client may keep relaying through it
// unnoticed. A binding stored on the port since then stays.
void takeOffPort(EngineState& state, int port, const Session& session, const std::string& reason) {
  bool emptied = false;
  {
    // Comparing and clearing under one lock keeps a newer binding from slipping in between. The
    // lock is released before logging.
    std::lock_guard lock(state.portSessionsMu);
    auto entry = state.portSessions.find(port);
    if (entry != state.portSessions.end() && entry->second == session) {
      entry->second = Session{};
      emptied = true;
    }
  }
  if (emptied) logLine("extraction: port " + std::to_string(port) + " emptied, its line failed the check: " + reason);
}

}  // namespace

// The context, isp and session are taken by value because PortAutoIp spawns this coroutine and
// does not wait for it to finish.
asio::awaitable<void> Deduct(std::shared_ptr<const ServiceContext> context, int port, std::string isp,
                             Session session) {
  const EngineAccount account = context->state.account();
  Auth auth;
  auth.SetProxyServer(session.ForwardIp, session.ForwardPort);
  const CheckError error = co_await RefreshUserSn(auth, account.username, account.password, "", "", session,
                                                  context->checks, context->state);
  if (!error.empty()) {
    takeOffPort(context->state, port, session, error);
    co_return;
  }
  context->state.appendForwardRecord(ForwardData{std::to_string(port), session.Ip, session.Country, session.City, isp},
                                     context->maxForwardRecords);
  const std::string& key = context->cipherKey;
  const auto executor = co_await asio::this_coro::executor;
  // The report is started, not awaited, so its outcome does not change the binding or the record.
  // Sn and server are enciphered first; the IP is passed as it is.
  startReport(context, executor, ServiceServer::resource, "/api/put_tl",
              putTodayForm(brindle::BdEncode(session.Sn, key), brindle::BdEncode(session.Server, key), session.Ip,
                           session.Country + "-" + session.City, account.username, key));
}

}  // namespace engine::service
