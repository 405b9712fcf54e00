#pragma once
// A deadline over the I/O of one socket: when it expires, the socket's pending operations (and a
// name lookup made for it meanwhile) are cancelled and fail with operation_aborted; a step begun
// after it expired must look at expired() first, unless the deadline closes the socket, which
// fails every later step too. Lives on the socket's own executor, among its context's coarse
// timers: arming and dropping it costs no system call.
#include <boost/asio/ip/tcp.hpp>

#include <chrono>

#include "utils/CoarseTimers.h"

namespace engine::sps {

class SocketDeadline {
 public:
  enum class OnExpiry { Cancel, Close };
  SocketDeadline(boost::asio::ip::tcp::socket& socket, std::chrono::steady_clock::duration after,
                 OnExpiry onExpiry = OnExpiry::Cancel);
  ~SocketDeadline();
  SocketDeadline(const SocketDeadline&) = delete;
  SocketDeadline& operator=(const SocketDeadline&) = delete;

  bool expired() const { return expired_; }
  // While resolver looks up a name for the socket (null: no lookup), the deadline ends it too.
  void watch(boost::asio::ip::tcp::resolver* resolver) const { resolver_ = resolver; }

 private:
  void expire(OnExpiry onExpiry);

  boost::asio::ip::tcp::socket& socket_;
  CoarseTimers& timers_;
  CoarseTimers::Handle handle_;
  bool expired_ = false;
  mutable boost::asio::ip::tcp::resolver* resolver_ = nullptr;
};

}  // namespace engine::sps
