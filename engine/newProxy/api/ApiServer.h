#pragma once
// The local API's HTTP/1.1 server: one coroutine per connection, keep-alive, a deadline on
// every read and write, limits on headers and body, an access line per request (client
// address, method and path only: query strings and bodies may hold secrets) with a bound on
// those of callers without the token (see AccessLog). A handler that throws gets 500 and the
// server goes on.
#include "ApiRouter.h"
#include "newProxy/CallerAdmission.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::api {

// After a 503, how long and how much of what the caller still sends is read before the close
// (see UnavailableClose), and for how many connections at once.
struct LingerLimits {
  std::chrono::steady_clock::duration time = std::chrono::seconds(1);
  std::size_t bytes = 64 * 1024;
  std::size_t atOnce = 64;  // past that a connection is closed at once
};

struct ApiServerLimits {
  std::size_t headerBytes = 8 * 1024;
  std::size_t bodyBytes = 64 * 1024;
  // A new connection's first request line: a caller on this machine sends it at once.
  std::chrono::steady_clock::duration requestLineDeadline = std::chrono::seconds(3);
  std::chrono::steady_clock::duration readDeadline = std::chrono::seconds(15);  // also the keep-alive idle time
  // A caller that does not take its reply in this time loses the connection.
  std::chrono::steady_clock::duration writeDeadline = std::chrono::seconds(5);
  // Calls without the run's token served at once, and how many more may wait for their turn,
  // in the order they arrived; past that a connection that brings one more is told 503 and
  // closed. The engine lets as many wait as it admits connections.
  std::size_t untrustedAtOnce = 4;
  std::size_t untrustedQueued = 64;
  // Connections of the application held outside the admission's cap (see ApiConnections).
  std::size_t applicationConnections = 16;
  // Access lines a second of callers without the token; a flood's others are only counted.
  std::size_t untrustedLinesPerSecond = 50;
  // How a connection told 503 reads what its caller still sends before it closes.
  LingerLimits unavailableLinger;
};

// Each call gives the executor the next connection runs on.
using ExecutorSource = std::function<boost::asio::any_io_executor()>;
using LineSink = std::function<void(std::string_view)>;
// True for a call of the application itself (one that passed the token gate).
using ApplicationCall = std::function<bool(const ApiCall&)>;

class ApiServer {
 public:
  // admission (may be null: every caller is taken) decides at accept who is served at all;
  // the routes then decide who may call them. At admission's cap a loopback caller takes the
  // place of another connection, in the order ApiConnections tells, one whose call is being
  // served excepted; a connection that carried an applicationCall (none when empty) keeps its
  // place, and its calls never wait for a turn. A connection that must go before its call is
  // served is told 503 with Retry-After. The admission's summary counts the access lines left
  // out.
  ApiServer(ExecutorSource executors, std::shared_ptr<const ApiRouter> router, LineSink log,
            ApiServerLimits limits = {}, CallerAdmission* admission = nullptr, ApplicationCall applicationCall = {});

  // One listening socket per address, all on the same port (port 0: a free port, the one the
  // first address got). Empty on success, else the endpoint that cannot listen and why; then
  // none listens.
  std::string listen(const std::vector<boost::asio::ip::address>& addresses, std::uint16_t port);
  // On 127.0.0.1 alone.
  std::string listen(std::uint16_t port);
  // The port bound by the last successful listen.
  std::uint16_t port() const { return port_; }
  // Calls without the token waiting for their turn now.
  std::size_t callsWaiting() const;

  struct Shared;

 private:
  std::shared_ptr<const Shared> shared_;
  ExecutorSource executors_;
  CallerAdmission* admission_;
  std::uint16_t port_ = 0;
};

}  // namespace engine::api
