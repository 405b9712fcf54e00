/*
 * Waits on a timer local to the coroutine, so abandoning the coroutine also ends the wait.
 */
#include "utils/Deadline.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace engine::sps {

boost::asio::awaitable<void> expireAfter(std::chrono::steady_clock::duration deadline) {
  const auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor, deadline);
  // A cancelled wait throws here instead of returning as if the time had passed.
  co_await timer.async_wait(boost::asio::use_awaitable);
}

}  // namespace engine::sps
