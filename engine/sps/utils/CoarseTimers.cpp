#include "utils/CoarseTimers.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>

#include <vector>

namespace engine::sps {

boost::asio::execution_context::id CoarseTimers::id;

CoarseTimers::CoarseTimers(boost::asio::execution_context& context) : boost::asio::execution_context::service(context) {}

CoarseTimers& CoarseTimers::of(const boost::asio::any_io_executor& executor) {
  return boost::asio::use_service<CoarseTimers>(boost::asio::query(executor, boost::asio::execution::context));
}

CoarseTimers::Handle CoarseTimers::arm(const boost::asio::any_io_executor& executor, Clock::time_point when,
                                       std::function<void()> onDue) {
  const Handle handle = armed_.emplace(when, std::move(onDue));
  if (!ticking_ && !shutDown_) tickLater(executor);
  return handle;
}

void CoarseTimers::drop(Handle handle) {
  // At shutdown the list is already gone, and with it every handle.
  if (!shutDown_) armed_.erase(handle);
}

void CoarseTimers::shutdown() {
  shutDown_ = true;
  armed_.clear();
  // Gone while every service still stands: the timer's own may be destroyed before this one.
  ticker_.reset();
}

void CoarseTimers::tickLater(const boost::asio::any_io_executor& executor) {
  if (!ticker_) ticker_.emplace(executor);
  ticking_ = true;
  ticker_->expires_after(kTick);
  ticker_->async_wait([this, executor](const boost::system::error_code& ec) {
    if (ec || shutDown_) return;
    runDue();
    if (armed_.empty()) {
      ticking_ = false;
      return;
    }
    tickLater(executor);
  });
}

void CoarseTimers::runDue() {
  // What comes due is taken out first: a handler may arm or drop others meanwhile.
  std::vector<std::function<void()>> due;
  const auto now = Clock::now();
  while (!armed_.empty() && armed_.begin()->first <= now) {
    due.push_back(std::move(armed_.begin()->second));
    armed_.erase(armed_.begin());
  }
  for (auto& onDue : due) onDue();
}

}  // namespace engine::sps
