#pragma once
// The upstream of a port dialled and logged in as soon as a client connection is accepted: the
// port already names its upstream, so the login overlaps the client's own greeting, and only
// the CONNECT waits for the client's target. Dropped unused (the client went away, broke its
// handshake or was refused), it closes the upstream connection at once.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

#include "newProxy/UpstreamRoute.h"

namespace engine {

class EarlyUpstream {
 public:
  // Starts the dial and login on executor, the client connection's own.
  EarlyUpstream(const boost::asio::any_io_executor& executor, UpstreamRoute route);
  ~EarlyUpstream();
  EarlyUpstream(const EarlyUpstream&) = delete;
  EarlyUpstream& operator=(const EarlyUpstream&) = delete;

  const UpstreamRoute& route() const;
  // Waits for the login, then CONNECTs to target through it; once only.
  boost::asio::awaitable<sps::Socks5Dial> connect(std::string target);

 private:
  struct Login;
  static boost::asio::awaitable<void> logIn(std::shared_ptr<Login> login);

  std::shared_ptr<Login> login_;
};

// The port's early upstream, when the port is bound now; null otherwise.
std::unique_ptr<EarlyUpstream> startEarlyUpstream(const boost::asio::any_io_executor& executor, int port,
                                                  const EngineState& state);

// Through early when it was made for route (it is used up then), else a fresh dial.
boost::asio::awaitable<sps::Socks5Dial> dialThrough(const UpstreamRoute& route, const std::string& target,
                                                    const EngineState& state, std::unique_ptr<EarlyUpstream>& early);

}  // namespace engine
