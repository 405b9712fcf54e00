#pragma once
// The listening side every stand-in server shares: an acceptor opened on a loopback address,
// and an accept loop that hands each connection on and survives running out of descriptors.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace sandbox {

// Binds and listens; the error names what could not listen. Port 0 lets the system pick.
std::optional<std::string> openListener(boost::asio::ip::tcp::acceptor& acceptor,
                                        const boost::asio::ip::tcp::endpoint& endpoint, const std::string& what);

// Accepts until the acceptor is closed or its context stops.
boost::asio::awaitable<void> acceptEach(boost::asio::ip::tcp::acceptor& acceptor,
                                        std::function<void(boost::asio::ip::tcp::socket)> serve);

// For co_spawn: a connection that ended with an exception is reported on stderr.
void reportConnectionFailure(std::exception_ptr failure);

}  // namespace sandbox
