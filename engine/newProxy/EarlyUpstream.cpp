#include "newProxy/EarlyUpstream.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "newProxy/PrintInfo.h"

namespace engine {

namespace asio = boost::asio;

// Shared by the connection and the login coroutine, which may outlive the connection's use of
// it by the moment its abandoned operations take to end.
struct EarlyUpstream::Login {
  Login(const asio::any_io_executor& executor, UpstreamRoute upstream)
      : route(std::move(upstream)), socket(executor), finished(executor, asio::steady_timer::time_point::max()) {}

  const UpstreamRoute route;
  asio::ip::tcp::socket socket;
  std::string fault;
  bool done = false;
  asio::steady_timer finished;  // cancelled when done: wakes a connect() waiting for it
};

asio::awaitable<void> EarlyUpstream::logIn(std::shared_ptr<Login> login) {
  login->fault =
      co_await sps::socks5Login(login->socket, login->route.upstreamAddress, login->route.user, login->route.password);
  login->done = true;
  login->finished.cancel();
}

EarlyUpstream::EarlyUpstream(const asio::any_io_executor& executor, UpstreamRoute route)
    : login_(std::make_shared<Login>(executor, std::move(route))) {
  asio::co_spawn(executor, logIn(login_), asio::detached);
}

EarlyUpstream::~EarlyUpstream() {
  // A login still under way ends at once with its socket; a finished one unused is closed.
  boost::system::error_code ignored;
  login_->socket.close(ignored);
}

const UpstreamRoute& EarlyUpstream::route() const { return login_->route; }

asio::awaitable<sps::Socks5Dial> EarlyUpstream::connect(std::string target) {
  const auto login = login_;
  while (!login->done) co_await login->finished.async_wait(asio::as_tuple(asio::use_awaitable));
  if (!login->fault.empty()) {
    sps::Socks5Dial failed;
    failed.error = login->fault;
    co_return failed;
  }
  co_return co_await sps::socks5Request(std::move(login->socket), std::move(target));
}

std::unique_ptr<EarlyUpstream> startEarlyUpstream(const asio::any_io_executor& executor, int port,
                                                  const EngineState& state) {
  RouteLookup lookup = lookupRoute(state, port);
  if (!lookup.route) return nullptr;
  return std::make_unique<EarlyUpstream>(executor, std::move(*lookup.route));
}

asio::awaitable<sps::Socks5Dial> dialThrough(const UpstreamRoute& route, const std::string& target,
                                             const EngineState& state, std::unique_ptr<EarlyUpstream>& early) {
  const std::unique_ptr<EarlyUpstream> mine = std::move(early);
  if (!mine || mine->route() != route) co_return co_await dialThrough(route, target, state);
  PrintInfo(state, {"dial", route.upstreamAddress, target, maskSecret(route.user)});
  co_return co_await mine->connect(target);
}

}  // namespace engine
