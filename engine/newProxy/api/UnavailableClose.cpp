#include "UnavailableClose.h"

#include "utils/AwaitTuple.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>
#include <string_view>

namespace engine::api {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::string_view kUnavailable =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nConnection: close\r\nContent-Type: text/plain\r\n"
    "Content-Length: 19\r\n\r\nService Unavailable";

// Bytes written that the caller has not let through yet: it does not take what it is sent.
bool sendingHeldUp(tcp::socket& socket) {
  int unsent = 0;
  return ::ioctl(socket.native_handle(), SIOCOUTQNSD, &unsent) == 0 && unsent > 0;
}

}  // namespace

// One of the connections that linger at once, however its coroutine ends (its frame may be
// destroyed with its io_context at shutdown).
class UnavailableClose::Place {
 public:
  explicit Place(std::atomic<std::size_t>& lingering, std::size_t atOnce) : lingering_(lingering) {
    taken_ = lingering_.fetch_add(1) < atOnce;
  }
  ~Place() { lingering_.fetch_sub(1); }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  bool taken() const { return taken_; }

 private:
  std::atomic<std::size_t>& lingering_;
  bool taken_ = false;
};

asio::awaitable<void> UnavailableClose::tell(boost::beast::tcp_stream& stream) {
  tcp::socket& socket = stream.socket();
  const auto sent = ::send(socket.native_handle(), kUnavailable.data(), kUnavailable.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  static_cast<void>(sent);  // what the socket did not take is dropped on purpose
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  // A caller that does not take what it is sent would not read the 503 either, and the end of
  // stream waits behind what it has not taken: its connection closes at once.
  if (!sendingHeldUp(socket)) {
    const Place place(lingering_, limits_.atOnce);
    if (place.taken()) co_await drain(stream);
  }
  socket.close(ignored);
}

// Until the caller closes or resets, the time is up or enough has come.
asio::awaitable<void> UnavailableClose::drain(boost::beast::tcp_stream& stream) const {
  std::array<char, 4096> dropped{};
  stream.expires_after(limits_.time);
  for (std::size_t read = 0; read < limits_.bytes;) {
    auto [error, got] = co_await stream.async_read_some(asio::buffer(dropped), kNoThrow);
    if (error) break;
    read += got;
  }
  stream.expires_never();
}

}  // namespace engine::api
