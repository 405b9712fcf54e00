/*
 * Runs one thread per io_context and gives out contexts in turn, or a listener's own while it is
 * idle. The constructor fills the vectors at matching indexes before a thread starts, so
 * placeConnection reads them without a lock.
 */
#include "newProxy/IoPool.h"

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <exception>

#include "newProxy/Log.h"
#include "utils/UsableCpus.h"

namespace engine {

namespace {

// Each context makes its poller and timer descriptors when it first waits for anything. They
// are made up front: near the descriptor limit a thread could otherwise not take its first
// connection.
void openDescriptors(boost::asio::io_context& context) {
  // Leaving this function destroys the timer and cancels the wait; the empty handler then runs
  // with an error once the context runs.
  boost::asio::steady_timer timer(context);
  timer.expires_after(std::chrono::hours(1));
  timer.async_wait([](const boost::system::error_code&) {});
}

void runContext(boost::asio::io_context& context) {
  for (;;) {
    // An exception from a handler leaves run() but does not stop the context, so run() is entered
    // again.
    try {
      context.run();
      return;
    } catch (const std::exception& e) {
      logLine(std::string("io thread: ") + e.what());
    }
  }
}
}  // namespace

std::size_t IoPool::defaultSize() { return sps::threadsPerUsableCpu(); }

IoPool::IoPool(std::size_t threads) {
  if (threads < 1) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) {
    contexts_.push_back(std::make_unique<Context>());
    occupied_.push_back(std::make_unique<std::atomic<std::size_t>>(0));
    openDescriptors(*contexts_.back());
    reserves_.push_back(std::make_unique<SocketStateReserve>(*contexts_.back()));
    guards_.push_back(boost::asio::make_work_guard(*contexts_.back()));
  }
  for (auto& context : contexts_) threads_.emplace_back([c = context.get()] { runContext(*c); });
}

IoPool::~IoPool() { shutdown(); }

boost::asio::io_context& IoPool::next() {
  return *contexts_[nextIndex_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

std::pair<boost::asio::io_context*, IoPool::Occupancy> IoPool::placeConnection(boost::asio::io_context& own) {
  std::size_t at = contexts_.size();
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    if (contexts_[i].get() == &own) at = i;
  }
  // The index still equals the size when own is not one of the pool's contexts.
  if (at == contexts_.size() || occupied_[at]->load() != 0) {
    at = nextIndex_.fetch_add(1, std::memory_order_relaxed) % contexts_.size();
  }
  Occupancy occupancy(*occupied_[at]);
  // The new connection is already counted: the first on a context asks for 2, the third for 6.
  reserves_[at]->cover(2 * occupied_[at]->load());
  return {contexts_[at].get(), std::move(occupancy)};
}

void IoPool::shutdown() {
  guards_.clear();
  for (auto& context : contexts_) context->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  // What is dropped here may still hold an Occupancy, so occupied_ is not cleared.
  for (auto& context : contexts_) context->shutdown();
  reserves_.clear();
  contexts_.clear();
}

}  // namespace engine
