#include "utils/SocketDeadline.h"

namespace engine::sps {

SocketDeadline::SocketDeadline(boost::asio::ip::tcp::socket& socket, std::chrono::steady_clock::duration after,
                               OnExpiry onExpiry)
    : socket_(socket), timers_(CoarseTimers::of(socket.get_executor())) {
  // Dropped with the deadline: the handler never outlives the socket it touches.
  handle_ = timers_.arm(socket.get_executor(), CoarseTimers::Clock::now() + after, [this, onExpiry] { expire(onExpiry); });
}

SocketDeadline::~SocketDeadline() {
  if (!expired_) timers_.drop(handle_);
}

void SocketDeadline::expire(OnExpiry onExpiry) {
  expired_ = true;
  if (resolver_) resolver_->cancel();
  boost::system::error_code ignored;
  if (onExpiry == OnExpiry::Close) socket_.close(ignored);
  else socket_.cancel(ignored);
}

}  // namespace engine::sps
