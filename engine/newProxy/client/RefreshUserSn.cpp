#include "LineCheckConnect.h"

#include "newProxy/Log.h"
#include "newProxy/PrintInfo.h"
#include "struct/UpstreamUserName.h"

namespace engine {

namespace asio = boost::asio;

namespace {

// A domain carrying a path, query or user part cannot name a connect target; a port is
// caught by the target parser itself.
bool holdsMoreThanAHost(const std::string& target) { return target.find_first_of("/?#@ \t") != std::string::npos; }

std::string closeError(asio::ip::tcp::socket& socket) {
  boost::system::error_code ec;
  socket.close(ec);
  return ec ? ec.message() : std::string();
}

// The user name as a debug line may show it: the session id is a secret.
std::string maskedUserName(const std::string& user, Session session) {
  session.SessionId = maskSecret(session.SessionId);
  return sps::UpstreamUserName(user, session.upstreamFields(), true);
}

}  // namespace

asio::awaitable<UpstreamConnect> connectThroughLine(const Auth& auth, const std::string& user,
                                                    const std::string& password, const std::string& target,
                                                    const Session& session, const LineCheckSettings& settings) {
  UpstreamConnect connect;
  connect.userName = sps::UpstreamUserName(user, session.upstreamFields(), true);
  if (holdsMoreThanAHost(target)) {
    connect.dial.error = "upstream connect failed: invalid target address " + target;
    co_return connect;
  }
  connect.dial = co_await sps::socks5Connect(auth.ProxyServer, connect.userName, password, target,
                                             settings.connectDeadline);
  co_return connect;
}

asio::awaitable<CheckError> RefreshUserSn(Auth auth, std::string user, std::string password, std::string protocol,
                                          std::string domain, Session session, LineCheckSettings settings,
                                          const EngineState&) {
  const auto target = probeTarget(protocol, domain, settings.probeHost);
  auto connect = co_await connectThroughLine(auth, user, password, target, session, settings);
  if (!connect.dial.socket) co_return connect.dial.error;
  // The line is proven once the connect succeeded; a failed close changes nothing.
  if (auto error = closeError(*connect.dial.socket); !error.empty()) logLine("RefreshUserSn close: " + error);
  co_return CheckError{};
}

asio::awaitable<CheckError> RefreshStaticUserSn(Auth auth, std::string user, std::string password, Session session,
                                                LineCheckSettings settings, const EngineState& state) {
  PrintInfo(state, {"用户名：", maskedUserName(user, session)});
  const auto target = settings.probeHost + ":443";
  auto connect = co_await connectThroughLine(auth, user, password, target, session, settings);
  if (!connect.dial.socket) co_return connect.dial.error;
  co_return closeError(*connect.dial.socket);
}

}  // namespace engine
