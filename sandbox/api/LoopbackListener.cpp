/*
 * Opens an acceptor and runs its accept loop, passing errors along as values rather than
 * exceptions so that a failed accept doesn't end the loop.
 */
#include "LoopbackListener.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <cstdio>

namespace sandbox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr std::chrono::milliseconds kAcceptRetryPause{100};

}  // namespace

std::optional<std::string> openListener(tcp::acceptor& acceptor, const tcp::endpoint& endpoint,
                                        const std::string& what) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the one before succeeded, so ec keeps the first error. The address
  // option must be set before bind to have an effect on it.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return std::nullopt;
  return "cannot listen for the " + what + " on port " + std::to_string(endpoint.port()) + ": " + ec.message();
}

// The acceptor is held by reference and must outlive the coroutine. serve runs inline, so the next
// accept waits until it returns.
asio::awaitable<void> acceptEach(tcp::acceptor& acceptor, std::function<void(tcp::socket)> serve) {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    // Closing the acceptor during the retry pause is caught here too, through is_open().
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      std::fprintf(stderr, "sandbox: accept failed: %s\n", ec.message().c_str());
      // Out of descriptors, most likely: give sessions a moment to end instead of spinning.
      asio::steady_timer pause(co_await asio::this_coro::executor, kAcceptRetryPause);
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    serve(std::move(socket));
  }
}

void reportConnectionFailure(std::exception_ptr failure) {
  // A null pointer means that the connection ended without an exception.
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sandbox: connection failed: %s\n", e.what());
  }
}

}  // namespace sandbox
