/*
 * Gives freed heap pages back to the system after a large fall in connections. A coroutine sums
 * the listeners' peaks and active counts each period; the listeners must live as long as it runs.
 */
#include "newProxy/MemoryReturn.h"

#include <malloc.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

#include "newProxy/SpawnLogged.h"

namespace engine {

namespace {

constexpr std::size_t kFall = 256;

boost::asio::awaitable<void> watchConnections(std::vector<CallerAdmission*> listeners,
                                              std::chrono::steady_clock::duration period) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  std::size_t peak = 0;
  for (;;) {
    timer.expires_after(period);
    auto [ec] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (ec) co_return;
    std::size_t peaks = 0;
    std::size_t now = 0;
    for (CallerAdmission* listener : listeners) {
      peaks += listener->takePeak();
      now += listener->active();
    }
    // Kept across periods, so a slow fall counts too.
    peak = std::max(peak, peaks);
    if (!connectionsFellFar(peak, now)) continue;
    // Every arena's free pages, not only the top of the main heap.
    ::malloc_trim(0);
    // Starts again from the present level, so one fall trims once.
    peak = now;
  }
}

}  // namespace

// 600 to 300 passes; 400 to 200 frees too few. The first test also keeps the subtraction from
// wrapping.
bool connectionsFellFar(std::size_t peak, std::size_t now) { return now <= peak / 2 && peak - now >= kFall; }

void startMemoryReturn(boost::asio::io_context& context, std::vector<CallerAdmission*> listeners,
                       std::chrono::steady_clock::duration period) {
  spawnLogged(context.get_executor(), watchConnections(std::move(listeners), period), "memory return");
}

}  // namespace engine
