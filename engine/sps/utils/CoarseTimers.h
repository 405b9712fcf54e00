#pragma once
// The deadlines of an io_context's many connections, kept with one timer between them: arming
// or dropping one is a place in a time-ordered list, with no system call and no handler posted;
// the list's timer looks every tick, only while anything is armed, and runs what has come due.
// A deadline is met up to one tick late, which the connections' deadlines (seconds) allow.
// Used only on the context's own thread.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace engine::sps {

class CoarseTimers : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;
  using Handle = std::multimap<Clock::time_point, std::function<void()>>::iterator;
  static constexpr std::chrono::milliseconds kTick{100};

  static boost::asio::execution_context::id id;

  explicit CoarseTimers(boost::asio::execution_context& context);

  // The timers of the context executor runs on.
  static CoarseTimers& of(const boost::asio::any_io_executor& executor);

  // onDue runs once when is passed (on a tick of executor's context), unless dropped first.
  Handle arm(const boost::asio::any_io_executor& executor, Clock::time_point when, std::function<void()> onDue);
  void drop(Handle handle);

 private:
  void shutdown() override;
  void tickLater(const boost::asio::any_io_executor& executor);
  void runDue();

  std::multimap<Clock::time_point, std::function<void()>> armed_;
  std::optional<boost::asio::steady_timer> ticker_;
  bool ticking_ = false;
  bool shutDown_ = false;
};

}  // namespace engine::sps
