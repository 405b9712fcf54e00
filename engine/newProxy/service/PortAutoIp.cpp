/*
 * Binds one extracted line to a local port: deciphers its upstream address, makes sure the port
 * listens, stores the session and starts a check in the background. An unreadable address or a
 * port that cannot listen returns false before any session is stored, so an earlier binding stays.
 * True means the line was bound, not that its check passed.
 */
#include "newProxy/service/PortAutoIp.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <charconv>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/Log.h"
#include "newProxy/PrintInfo.h"
#include "newProxy/SpawnLogged.h"

namespace engine::service {

namespace asio = boost::asio;

namespace {

constexpr auto kPauseAfterBinding = std::chrono::milliseconds(100);

Session sessionOf(const AutoIpLine& line, const ForwardAddress& upstream, const std::string& sessionId) {
  return Session{line.sn,       line.server,   line.country,  line.city, sessionId,
                 line.ipTime,   upstream.host, upstream.port, "1",       line.ip};
}

ForwardData recordOf(int port, const Session& session, const std::string& isp) {
  return ForwardData{std::to_string(port), session.Ip, session.Country, session.City, isp};
}

// A today-list IP is already the account's: its record goes out at once, and its check only
// shows in the debug log.
asio::awaitable<void> checkTodayLine(std::shared_ptr<const ServiceContext> context, int port, Session session) {
  const EngineAccount account = context->state.account();
  Auth auth;
  auth.SetProxyServer(session.ForwardIp, session.ForwardPort);
  const CheckError error = co_await RefreshUserSn(auth, account.username, account.password, "", "", session,
                                                  context->checks, context->state);
  // A failed check leaves the session on the port here, whereas Deduct takes it off.
  if (!error.empty()) PrintInfo(context->state, {"today line check", std::to_string(port), error});
}

}  // namespace

std::optional<ForwardAddress> splitForwardAddress(const std::string& deciphered) {
  const auto colon = deciphered.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto portEnd = deciphered.find(':', colon + 1);
  const std::string_view portText = std::string_view(deciphered).substr(colon + 1, portEnd - colon - 1);
  ForwardAddress address{deciphered.substr(0, colon), 0};
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), address.port);
  if (ec != std::errc() || end != portText.data() + portText.size()) return std::nullopt;
  if (address.host.empty() || address.port < 1 || address.port > 65535) return std::nullopt;
  return address;
}

asio::awaitable<bool> PortAutoIp(std::shared_ptr<const ServiceContext> context, AutoIpLine line) {
  const auto upstream = splitForwardAddress(brindle::BdDecode(line.forward, context->cipherKey));
  if (!upstream) co_return false;
  if (!context->state.listeningPorts.contains(line.port)) {
    if (std::string error = context->ensureListening(line.port); !error.empty()) {
      logLine("extraction: port " + std::to_string(line.port) + " cannot listen: " + error);
      co_return false;
    }
  }
  const Session session = sessionOf(line, *upstream, context->state.account().session);
  // Must come before the check is spawned, because Deduct empties the port only if it still holds
  // this very session.
  context->state.storeSession(line.port, session);

  const auto executor = co_await asio::this_coro::executor;
  if (line.today) {
    spawnLogged(executor, checkTodayLine(context, line.port, session), "today line check");
    // The record does not wait for the check, while Deduct appends its own only once the check has
    // passed.
    context->state.appendForwardRecord(recordOf(line.port, session, line.isp), context->maxForwardRecords);
  } else {
    spawnLogged(executor, Deduct(context, line.port, line.isp, session), "Deduct");
  }
  // Holds the caller back for 100 ms after each successful binding; it does not wait for the
  // spawned check.
  asio::steady_timer pause(executor, kPauseAfterBinding);
  co_await pause.async_wait(asio::use_awaitable);
  co_return true;
}

}  // namespace engine::service
