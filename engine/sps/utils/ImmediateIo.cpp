/*
 * Tries the system call first and falls back to the io_context only when the socket is full.
 * sendNow and receiveNow never wait; sendAll repeats sendNow and suspends between rounds until the
 * socket is writable.
 */
#include "utils/ImmediateIo.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sys/socket.h>

#include <cerrno>

namespace engine::sps {

SentNow sendNow(boost::asio::ip::tcp::socket& socket, std::string_view bytes) {
  SentNow result;
  while (result.sent < bytes.size()) {
    // MSG_DONTWAIT keeps this call from blocking whatever the socket's mode, and MSG_NOSIGNAL
    // makes a closed connection an EPIPE error instead of a SIGPIPE that could end the process.
    const ssize_t sent =
        ::send(socket.native_handle(), bytes.data() + result.sent, bytes.size() - result.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      result.sent += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    // A full socket leaves error clear; the caller sees it from sent being short of the size.
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = boost::system::error_code(errno, boost::system::system_category());
    }
    break;
  }
  return result;
}

ReadNow receiveNow(boost::asio::ip::tcp::socket& socket, char* buffer, std::size_t size) {
  ReadNow result;
  for (;;) {
    // size must be above 0, as recv also returns 0 for an empty buffer, which would read as eof.
    const ssize_t got = ::recv(socket.native_handle(), buffer, size, MSG_DONTWAIT);
    if (got > 0) {
      result.got = static_cast<std::size_t>(got);
    } else if (got == 0) {
      result.error = boost::asio::error::eof;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = boost::system::error_code(errno, boost::system::system_category());
    }
    return result;
  }
}

// The coroutine holds a view and references, so bytes, socket, count and progressed must outlive
// it.
boost::asio::awaitable<boost::system::error_code> sendAll(boost::asio::ip::tcp::socket& socket, std::string_view bytes,
                                                          std::uint64_t& count, const std::function<void()>& progressed) {
  for (;;) {
    const SentNow now = sendNow(socket, bytes);
    // Counted before the error check, so bytes sent ahead of a failure are included.
    count += now.sent;
    bytes.remove_prefix(now.sent);
    if (now.sent > 0 && progressed) progressed();
    if (now.error || bytes.empty()) co_return now.error;
    auto [waitError] = co_await socket.async_wait(boost::asio::ip::tcp::socket::wait_write,
                                                  boost::asio::as_tuple(boost::asio::use_awaitable));
    if (waitError) co_return waitError;
  }
}

}  // namespace engine::sps
