/*
 * Runs one coroutine for all listeners: it sleeps a period, takes each listener's counts, logs
 * those worth a line and sleeps again until its timer fails.
 */
#include "newProxy/ConnectionSummary.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

#include "newProxy/Log.h"
#include "newProxy/SpawnLogged.h"

namespace engine {

namespace {

// Unlogged events count as well: with 0 admitted, 0 refused and 7 told 503, the period still gets
// its line.
bool anything(const CallerAdmission::Counts& counts) {
  const auto some = [](const auto& tally) {
    return std::any_of(tally.begin(), tally.end(), [](std::size_t count) { return count != 0; });
  };
  return counts.admitted != 0 || some(counts.refused) || some(counts.unlogged);
}

boost::asio::awaitable<void> summarise(std::vector<CallerAdmission*> listeners, std::chrono::seconds period) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  for (;;) {
    timer.expires_after(period);
    auto [ec] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    // as_tuple hands a cancelled wait over as a value, so the coroutine ends quietly here instead
    // of by an exception.
    if (ec) co_return;
    for (CallerAdmission* listener : listeners) {
      const auto counts = listener->takeCounts();
      if (anything(counts)) logLine(admissionSummary(listener->name(), counts, period));
    }
  }
}

}  // namespace

void startConnectionSummary(boost::asio::io_context& context, std::vector<CallerAdmission*> listeners,
                            std::chrono::seconds period) {
  spawnLogged(context.get_executor(), summarise(std::move(listeners), period), "connection summary");
}

}  // namespace engine
