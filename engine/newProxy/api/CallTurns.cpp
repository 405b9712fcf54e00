#include "CallTurns.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

namespace engine::api {

namespace asio = boost::asio;

CallTurns::CallTurns(std::size_t atOnce, std::size_t queued) : atOnce_(std::max<std::size_t>(atOnce, 1)), queued_(queued) {}

asio::awaitable<std::optional<CallTurns::Turn>> CallTurns::take(std::shared_ptr<Wait>& current) {
  auto wait = std::make_shared<Wait>(co_await asio::this_coro::executor);
  {
    std::lock_guard lock(mu_);
    if (served_ < atOnce_) {
      ++served_;
      co_return Turn(this);
    }
    if (queue_.size() >= queued_) co_return std::nullopt;
    queue_.push_back(wait);
  }
  current = wait;
  wait->wake.expires_at(asio::steady_timer::time_point::max());
  co_await wait->wake.async_wait(asio::as_tuple(asio::use_awaitable));
  current.reset();
  if (leftQueue(*wait)) co_return std::nullopt;
  co_return Turn(this);
}

void CallTurns::pass() {
  std::shared_ptr<Wait> next;
  {
    std::lock_guard lock(mu_);
    if (queue_.empty()) {
      --served_;
      return;
    }
    next = std::move(queue_.front());
    queue_.pop_front();
    next->granted = true;
  }
  // The timer belongs to the waiting caller's executor.
  const auto executor = next->wake.get_executor();
  asio::post(executor, [next] { next->cancel(); });
}

bool CallTurns::leftQueue(const Wait& wait) {
  std::lock_guard lock(mu_);
  // Granted before the cancel: the turn is the caller's, to use or to pass on.
  if (wait.granted) return false;
  queue_.erase(std::find_if(queue_.begin(), queue_.end(), [&](const auto& queued) { return queued.get() == &wait; }));
  return true;
}

}  // namespace engine::api
