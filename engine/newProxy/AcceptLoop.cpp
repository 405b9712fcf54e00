/*
 * Accepts connections one at a time and runs the callback before the next accept, so a slow
 * callback delays later callers. The helpers reset a socket or give its peer address in one
 * comparable form.
 */
#include "newProxy/AcceptLoop.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <optional>

namespace engine {

namespace asio = boost::asio;
using asio::ip::tcp;

asio::awaitable<void> acceptUntilClosed(tcp::acceptor& acceptor, AcceptOne acceptOne, OnAccepted onAccepted) {
  for (;;) {
    auto [error, socket] = co_await acceptOne();
    // An accept can also finish, well or badly, just as the acceptor closes; its socket is then
    // dropped without reaching the callback.
    if (error == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (error) {
      asio::steady_timer pause(acceptor.get_executor(), kAcceptPause);
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    onAccepted(std::move(socket));
  }
}

void closeRefused(tcp::socket& socket) {
  boost::system::error_code ignored;
  // Linger of zero seconds makes close send a reset and discard unsent data.
  socket.set_option(asio::socket_base::linger(true, 0), ignored);
  socket.close(ignored);
}

std::optional<asio::ip::address> peerAddress(const tcp::socket& socket) {
  boost::system::error_code ec;
  const auto address = socket.remote_endpoint(ec).address();
  if (ec) return std::nullopt;
  return unmappedAddress(address);
}

asio::ip::address unmappedAddress(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

}  // namespace engine
