#pragma once
// One io_context per thread. Listeners hand each accepted socket to the next context in turn:
// a connection then lives on one thread without strands, which keeps one stream fast and lets
// many streams scale with the cores. A listener whose own context serves no connection keeps
// the new one itself: one connection after another (short requests, a script's loop) then
// costs no hand-over to another thread. Each context keeps its sockets' reactor states ahead of
// its connections (SocketStateReserve).
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "newProxy/SocketStateReserve.h"

namespace engine {

class IoPool {
 public:
  explicit IoPool(std::size_t threads = defaultSize());
  ~IoPool();
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  // One thread per CPU the engine may run on (its affinity), at least 2.
  static std::size_t defaultSize();

  boost::asio::io_context& next();

  // Held by a connection until its client is done: its context counts it.
  class Occupancy {
   public:
    explicit Occupancy(std::atomic<std::size_t>& count) : count_(&count) { count_->fetch_add(1); }
    Occupancy(Occupancy&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    Occupancy(const Occupancy&) = delete;
    Occupancy& operator=(const Occupancy&) = delete;
    Occupancy& operator=(Occupancy&&) = delete;
    ~Occupancy() {
      if (count_ != nullptr) count_->fetch_sub(1);
    }

   private:
    std::atomic<std::size_t>* count_;
  };
  // Where a connection a listener accepted on its own context is served: there while that
  // context serves no other, else on the next in turn; with the connection's place on it. The
  // context's reserve then covers two sockets per connection (the client's and the upstream's).
  std::pair<boost::asio::io_context*, Occupancy> placeConnection(boost::asio::io_context& own);
  std::size_t size() const { return contexts_.size(); }
  // Stops every context, joins the threads and destroys what was still pending (open
  // sockets and acceptors close with it).
  void shutdown();

 private:
  // A pending accept on one context holds the new socket of another: every context's
  // services must shut down (dropping what is pending) before any context is destroyed.
  class Context : public boost::asio::io_context {
   public:
    Context() : boost::asio::io_context(1) {}
    using boost::asio::io_context::shutdown;
  };
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::vector<std::unique_ptr<Context>> contexts_;
  std::vector<std::unique_ptr<std::atomic<std::size_t>>> occupied_;  // connections per context
  std::vector<std::unique_ptr<SocketStateReserve>> reserves_;
  std::vector<WorkGuard> guards_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> nextIndex_{0};
};

}  // namespace engine
