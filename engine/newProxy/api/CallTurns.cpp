#include "CallTurns.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

namespace engine::api {

namespace asio = boost::asio;

// A queued wait's stay in the queue, ended however take() ends: by a turn, a cancel, or the
// destruction of its frame when its io_context goes.
class CallTurns::Place {
 public:
  Place(CallTurns& owner, Wait& wait, Wait*& current) : owner_(owner), wait_(wait), current_(current) {
    current_ = &wait_;
  }
  ~Place() {
    current_ = nullptr;
    owner_.leave(wait_);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

 private:
  CallTurns& owner_;
  Wait& wait_;
  Wait*& current_;
};

CallTurns::CallTurns(std::size_t atOnce, std::size_t queued) : atOnce_(std::max<std::size_t>(atOnce, 1)), queued_(queued) {}

asio::awaitable<std::optional<CallTurns::Turn>> CallTurns::take(Wait*& current) {
  const auto wait = std::make_shared<Wait>(co_await asio::this_coro::executor);
  {
    std::lock_guard lock(mu_);
    if (served_ < atOnce_) {
      ++served_;
      co_return Turn(this);
    }
    if (queue_.size() >= queued_) co_return std::nullopt;
    queue_.push_back(wait.get());
  }
  // Declared after the wait it names, so it leaves the queue before the wait is destroyed.
  const Place place(*this, *wait, current);
  wait->wake_.expires_at(asio::steady_timer::time_point::max());
  co_await wait->wake_.async_wait(asio::as_tuple(asio::use_awaitable));
  if (!claim(*wait)) co_return std::nullopt;
  co_return Turn(this);
}

std::size_t CallTurns::waiting() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

void CallTurns::pass() {
  std::optional<Wake> next;
  {
    std::lock_guard lock(mu_);
    next = handOnLocked();
  }
  wake(std::move(next));
}

std::optional<CallTurns::Wake> CallTurns::handOnLocked() {
  if (queue_.empty()) {
    --served_;
    return std::nullopt;
  }
  Wait* next = queue_.front();
  queue_.pop_front();
  next->state_ = Wait::State::granted;
  return Wake{next->wake_.get_executor(), next->weak_from_this()};
}

void CallTurns::wake(std::optional<Wake> next) {
  if (!next) return;
  // The timer belongs to the waiting caller's executor; the caller may be gone by then.
  asio::post(next->executor, [wait = std::move(next->wait)] {
    if (const auto waiting = wait.lock()) waiting->cancel();
  });
}

bool CallTurns::claim(Wait& wait) {
  std::lock_guard lock(mu_);
  // Granted before the cancel: the turn is the caller's, to use or to pass on.
  if (wait.state_ == Wait::State::granted) {
    wait.state_ = Wait::State::claimed;
    return true;
  }
  return false;
}

void CallTurns::leave(Wait& wait) {
  std::optional<Wake> next;
  {
    std::lock_guard lock(mu_);
    if (wait.state_ == Wait::State::queued) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &wait));
    } else if (wait.state_ == Wait::State::granted) {
      next = handOnLocked();
    }
    wait.state_ = Wait::State::left;
  }
  wake(std::move(next));
}

}  // namespace engine::api
