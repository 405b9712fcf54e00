#pragma once
// Turns for the calls of callers without the run's token: at most a few are served at once,
// the others wait in order in a queue of bounded length. The extraction endpoints each ask the
// service several times, so without turns a local flood of them becomes a flood of service
// calls that starves every other connection of the engine's threads.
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
  struct Wait {
    explicit Wait(const boost::asio::any_io_executor& executor) : wake(executor) {}
    void cancel() { wake.cancel(); }
    boost::asio::steady_timer wake;
    bool granted = false;  // under the owner's lock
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
  // is full or current was cancelled; current is the wait while there is one.
  boost::asio::awaitable<std::optional<Turn>> take(std::shared_ptr<Wait>& current);

 private:
  void pass();
  // After a wake without a grant, the wait leaves the queue; false when it was granted after all.
  bool leftQueue(const Wait& wait);

  const std::size_t atOnce_;
  const std::size_t queued_;
  std::mutex mu_;
  std::size_t served_ = 0;
  std::deque<std::shared_ptr<Wait>> queue_;
};

}  // namespace engine::api
