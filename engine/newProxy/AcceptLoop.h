#pragma once
// The accept loop every listener of the engine runs. A failed accept (out of descriptors, a
// peer that reset before it was taken) is followed by a short pause rather than the next
// accept at once: the failure repeats while its cause lasts, and the loop must not spin.
// A refused caller is closed with a reset, before anything is read from it.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <tuple>

namespace engine {

inline constexpr std::chrono::milliseconds kAcceptPause{20};

using AcceptOne = std::function<boost::asio::awaitable<std::tuple<boost::system::error_code, boost::asio::ip::tcp::socket>>()>;
using OnAccepted = std::function<void(boost::asio::ip::tcp::socket)>;

// Runs until the acceptor is closed or its wait is cancelled.
boost::asio::awaitable<void> acceptUntilClosed(boost::asio::ip::tcp::acceptor& acceptor, AcceptOne acceptOne,
                                               OnAccepted onAccepted);

// Resets and closes the connection at once.
void closeRefused(boost::asio::ip::tcp::socket& socket);

// The caller's address (v4-mapped addresses as IPv4), or nullopt when it is already gone.
std::optional<boost::asio::ip::address> peerAddress(const boost::asio::ip::tcp::socket& socket);
// A v4-mapped address as IPv4; any other as it is.
boost::asio::ip::address unmappedAddress(const boost::asio::ip::address& address);

}  // namespace engine
