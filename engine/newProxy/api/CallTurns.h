#pragma once
// Turns for the calls of callers without the run's token: at most a few are served at once,
// the others wait in order in a queue of bounded length. The extraction endpoints each ask the
// service several times, so without turns a local flood of them becomes a flood of service
// calls that starves every other connection of the engine's threads.
//
// A wait belongs to the coroutine that waits, on that coroutine's executor: the queue only
// knows it by address and forgets it before it goes, whether the wait ends with a turn, is
// cancelled or is destroyed with its io_context. So the queue never keeps a timer alive past
// the context it was made on.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace engine::api {

class CallTurns {
 public:
  // One caller's wait for a turn; cancel() ends it without one (on the caller's executor).
  class Wait : public std::enable_shared_from_this<Wait> {
   public:
    explicit Wait(const boost::asio::any_io_executor& executor) : wake_(executor) {}
    void cancel() { wake_.cancel(); }

   private:
    friend class CallTurns;
    enum class State { queued, granted, claimed, left };
    boost::asio::steady_timer wake_;
    State state_ = State::queued;  // under the owner's lock
  };

  // A turn; the next in the queue gets it when it is dropped.
  class Turn {
   public:
    explicit Turn(CallTurns* owner) : owner_(owner) {}
    Turn(Turn&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (owner_ != nullptr) owner_->pass();
    }

   private:
    CallTurns* owner_;
  };

  CallTurns(std::size_t atOnce, std::size_t queued);

  // A turn at once when one is free, else after the callers queued before. None when the queue
  // is full or the wait was cancelled; current names the wait while there is one.
  boost::asio::awaitable<std::optional<Turn>> take(Wait*& current);
  // How many callers wait for a turn now.
  std::size_t waiting() const;

 private:
  class Place;
  // Where to wake the caller that was given a turn.
  struct Wake {
    boost::asio::any_io_executor executor;
    std::weak_ptr<Wait> wait;
  };

  void pass();
  // The turn goes to the first in the queue (to be woken), or back to the free ones.
  std::optional<Wake> handOnLocked();
  static void wake(std::optional<Wake> next);
  // After the wait woke: true when it was granted the turn, else it leaves the queue.
  bool claim(Wait& wait);
  // However the wait ends: it leaves the queue, and a turn it was granted and never claimed
  // goes to the next.
  void leave(Wait& wait);

  const std::size_t atOnce_;
  const std::size_t queued_;
  mutable std::mutex mu_;
  std::size_t served_ = 0;
  std::deque<Wait*> queue_;
};

}  // namespace engine::api
