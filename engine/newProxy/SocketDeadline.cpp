#include "newProxy/SocketDeadline.h"

namespace engine {

SocketDeadline::SocketDeadline(boost::asio::ip::tcp::socket& socket, std::chrono::steady_clock::duration after)
    : state_(std::make_shared<State>()), timer_(socket.get_executor(), after) {
  // The handler may already be queued when the deadline is dropped: the shared state tells
  // it the socket is no longer ours to touch.
  timer_.async_wait([state = state_, &socket](const boost::system::error_code& ec) {
    if (ec || !state->armed) return;
    state->expired = true;
    boost::system::error_code ignored;
    socket.cancel(ignored);
  });
}

SocketDeadline::~SocketDeadline() {
  state_->armed = false;
  timer_.cancel();
}

}  // namespace engine
