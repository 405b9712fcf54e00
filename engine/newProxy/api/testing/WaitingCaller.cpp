/*
 * Plays a caller over a plain blocking IPv4 socket, so a test controls exactly when bytes are
 * sent, read or left waiting. The constructor connects and may send an opening; later calls read,
 * half-close or abort the same descriptor. Reads poll first, so a silent server cannot block a
 * test for ever. serverSideOf finds the other end of the connection among this process's
 * descriptors.
 */
#include "WaitingCaller.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace engine::testing {

Waiting::Waiting(std::uint16_t port, const std::string& opening) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (!opening.empty()) send(opening);
}

Waiting::~Waiting() {
  if (fd_ >= 0) ::close(fd_);
}

bool Waiting::send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE that
  // would kill the test process.
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool Waiting::closedWithin(int timeoutMs) {
  pollfd readable{fd_, POLLIN, 0};
  char byte = 0;
  // Readable with nothing to receive means end of stream or a reset. If data is waiting, one byte
  // of it is consumed and the answer is false, so read an expected reply first.
  return ::poll(&readable, 1, timeoutMs) > 0 && ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
}

std::string Waiting::untilClosed() {
  bool endedCleanly = false;
  return untilClosed(endedCleanly);
}

std::string Waiting::untilClosed(bool& endedCleanly) {
  std::string bytes;
  char buffer[4096];
  pollfd readable{fd_, POLLIN, 0};
  endedCleanly = false;
  // The 5 s apply to each wait for more bytes. On silence the loop ends with endedCleanly still
  // false.
  while (::poll(&readable, 1, 5000) > 0) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
      endedCleanly = got == 0;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

int Waiting::unread() const {
  int queued = 0;
  ::ioctl(fd_, FIONREAD, &queued);
  return queued;
}

std::string Waiting::reply() {
  std::string bytes;
  std::size_t end = std::string::npos;
  std::size_t whole = std::string::npos;  // the reply's size, once its head is in
  char buffer[64 * 1024];
  while (whole == std::string::npos || bytes.size() < whole) {
    pollfd readable{fd_, POLLIN, 0};
    if (::poll(&readable, 1, 5000) <= 0) return {};
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (end == std::string::npos && (end = bytes.find("\r\n\r\n")) != std::string::npos) {
      const auto length = bytes.find("Content-Length: ");
      if (length == std::string::npos || length > end) return {};
      // For "HTTP/1.1 200 OK", then "Content-Length: 4" and the body "held", the blank line is
      // found at 34, so whole is 34 + 4 + 4 = 42 and the result is "HTTP/1.1 200 OK held". Bytes
      // received beyond whole are dropped.
      whole = end + 4 + std::stoul(bytes.substr(length + 16));
    }
  }
  return bytes.substr(0, bytes.find("\r\n")) + " " + bytes.substr(end + 4, whole - end - 4);
}

void Waiting::reset() {
  // Lingering for zero seconds makes close send a reset instead of an orderly end.
  const linger abortive{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  ::close(fd_);
  // Keeps the destructor from closing the number again, which another socket may have by then.
  fd_ = -1;
}

void Waiting::shutWrite() { ::shutdown(fd_, SHUT_WR); }

int serverSideOf(const Waiting& client) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(client.descriptor(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return -1;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  for (int fd = 0; fd < static_cast<int>(limit.rlim_cur); ++fd) {
    if (fd == client.descriptor()) continue;
    // The IPv6 structure is the larger one, so it can hold a peer address of either family.
    sockaddr_in6 peer{};
    socklen_t peerSize = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    if (peer.sin6_family == AF_INET) {
      const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
      if (v4.sin_port == local.sin_port && v4.sin_addr.s_addr == local.sin_addr.s_addr) return fd;
    } else if (peer.sin6_family == AF_INET6 && peer.sin6_port == local.sin_port &&
               IN6_IS_ADDR_V4MAPPED(&peer.sin6_addr) &&
               std::memcmp(&peer.sin6_addr.s6_addr[12], &local.sin_addr.s_addr, 4) == 0) {
      return fd;
    }
  }
  return -1;
}

}  // namespace engine::testing
