#pragma once
// Asio's reactor gives every open socket a small state of its own, which it keeps in a pool for
// the next socket when the socket closes and never frees. Made one at a time amid a burst's
// other memory (coroutines, buffers, all gone when the burst ends), each pooled state keeps a
// page of that memory from going back to the system: after four bursts of 9,000 relayed
// connections the runner stayed at 57 MB against 10 MB at rest. Made in batches ahead of need,
// the states lie side by side on few pages instead.
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace engine {

class SocketStateReserve {
 public:
  static constexpr std::size_t kBatch = 512;

  // Makes the first batch.
  explicit SocketStateReserve(boost::asio::io_context& context);
  ~SocketStateReserve();
  SocketStateReserve(const SocketStateReserve&) = delete;
  SocketStateReserve& operator=(const SocketStateReserve&) = delete;

  // Makes another batch when, with `sockets` open on the context, less than half a batch of those
  // made would be left; one caller at a time makes it, the others go on without waiting.
  void cover(std::size_t sockets);
  std::size_t made() const { return made_.load(); }

 private:
  void makeBatch();

  boost::asio::io_context& context_;
  std::mutex making_;
  // Held from the start, as the context's own descriptors are: near the descriptor limit a
  // batch could otherwise not be made when a burst needs it. -1: no batch is ever made.
  int file_;
  std::atomic<std::size_t> made_{0};
};

}  // namespace engine
