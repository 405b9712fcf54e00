/*
 * Takes a connection on a local port to its upstream and back. lookupRoute turns the port's
 * session and the account into an address and credentials, dialThrough connects through that
 * SOCKS5 server, and relayThrough joins the two sockets and closes both when the relay ends. A
 * lookup gives either a route or a refusal text, so the route must be tested before dialling.
 */
#include "newProxy/UpstreamRoute.h"

#include "newProxy/PrintInfo.h"
#include "struct/Socks5.h"
#include "struct/UpstreamUserName.h"
#include "utils/Relay.h"

namespace engine {

RouteLookup lookupRoute(const EngineState& state, int port) {
  const std::optional<Session> session = state.lookupSession(port);
  if (!session) return {std::nullopt, kNoEntry};
  if (!session->isBound()) return {std::nullopt, kNotBound};
  if (!session->hasUpstream()) return {std::nullopt, kNoUpstream};
  std::string user;
  std::string password;
  {
    // Name and password are copied under one lock so that they belong together; it is released
    // before the upstream name is built.
    std::lock_guard lock(state.accountMu);
    user = state.engineAccount.username;
    password = state.engineAccount.password;
  }
  // Signed out: the binding may still be there, but nothing relays without an account.
  if (user.empty()) return {std::nullopt, kNotBound};
  UpstreamRoute route;
  route.upstreamAddress = session->ForwardIp + ":" + std::to_string(session->ForwardPort);
  route.user = sps::UpstreamUserName(user, session->upstreamFields());
  route.password = std::move(password);
  return {std::move(route), {}};
}

boost::asio::awaitable<sps::Socks5Dial> dialThrough(const UpstreamRoute& route, const std::string& target,
                                                    const EngineState& state) {
  // The user name is masked and the password left out altogether.
  PrintInfo(state, {"dial", route.upstreamAddress, target, maskSecret(route.user)});
  co_return co_await sps::socks5Connect(route.upstreamAddress, route.user, route.password, target);
}

std::uint8_t replyCodeForDialError(const std::string& error) {
  // Codes are tried in ascending order and the first whose text occurs in the error wins; an error
  // matching none becomes GeneralFailure.
  for (std::uint8_t code = sps::socks5::NotAllowed; code <= sps::socks5::AddressTypeNotSupported; ++code) {
    const std::string text = sps::socks5ReplyText(code);
    if (!text.empty() && error.find(text) != std::string::npos) return code;
  }
  return sps::socks5::GeneralFailure;
}

boost::asio::awaitable<void> relayThrough(BufferedConn& conn, sps::Socks5Dial& dial, std::string pendingToUpstream,
                                          RelaySettings settings) {
  // These bytes have already been read from the upstream socket, so the relay would not see them;
  // written first, they keep their order.
  if (!dial.leftover.empty()) {
    const auto ec = co_await conn.write(dial.leftover, settings.writeDeadline);
    if (ec) {
      conn.CloseConn();
      co_return;
    }
  }
  // The callback borrows conn, which must therefore outlive the relay.
  settings.relay.clientFinished = [&conn] { conn.leavePlace(); };
  co_await sps::relay(conn.socket(), *dial.socket, pendingToUpstream, std::move(settings.relay));
  boost::system::error_code ignored;
  dial.socket->close(ignored);
  conn.CloseConn();
}

}  // namespace engine
