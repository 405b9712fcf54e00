// engine-pipeline-flood PORT CONNECTIONS REQUESTS SECONDS TARGET: keeps CONNECTIONS connections
// to 127.0.0.1:PORT, each with a 1 KiB receive buffer, writing REQUESTS pipelined
// "GET TARGET" requests and never reading an answer: a local process that asks for more than
// it takes. A connection the peer closes is opened again with the same requests. Prints
// "flooding" once the first round is connected, and at the end (SECONDS, or stdin closed)
// "done opened=N closed=C sent=S", S being the requests written in whole. A test tool: bounded
// in count (1,000 connections) and time (60 s), it stops by itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

struct Tally {
  long opened = 0;
  long closed = 0;
  long sent = 0;
};

struct Flooder {
  sockaddr_in target{};
  std::string requests;  // what every connection writes
  std::size_t requestSize = 0;
  int poller = -1;
  std::unordered_map<int, std::size_t> written;  // per open connection
  Tally tally;

  bool open() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int small = 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
      ::close(fd);
      return false;
    }
    epoll_event event{};
    event.events = EPOLLOUT | EPOLLRDHUP;
    event.data.fd = fd;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
    written[fd] = 0;
    ++tally.opened;
    return true;
  }

  void close(int fd) {
    ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    written.erase(fd);
    ++tally.closed;
  }

  // Writes what the connection may take; true while it stays open.
  bool write(int fd) {
    std::size_t& done = written[fd];
    while (done < requests.size()) {
      const ssize_t n = ::send(fd, requests.data() + done, requests.size() - done, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      const std::size_t before = done / requestSize;
      done += static_cast<std::size_t>(n);
      tally.sent += static_cast<long>(done / requestSize - before);
    }
    // Everything is written: only the peer's close is of interest now.
    epoll_event event{};
    event.events = EPOLLRDHUP;
    event.data.fd = fd;
    ::epoll_ctl(poller, EPOLL_CTL_MOD, fd, &event);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s PORT CONNECTIONS REQUESTS SECONDS TARGET\n", argv[0]);
    return 2;
  }
  Flooder flood;
  flood.target.sin_family = AF_INET;
  flood.target.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
  flood.target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const long connections = std::clamp(std::atol(argv[2]), 1L, 1000L);
  const long requests = std::clamp(std::atol(argv[3]), 1L, 10000L);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::clamp(std::atol(argv[4]), 1L, 60L));
  const std::string request = std::string("GET ") + argv[5] + " HTTP/1.1\r\nHost: 127.0.0.1:" + argv[1] + "\r\n\r\n";
  flood.requestSize = request.size();
  for (long i = 0; i < requests; ++i) flood.requests += request;

  flood.poller = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event stdinEvent{};
  stdinEvent.events = EPOLLIN | EPOLLHUP;
  stdinEvent.data.fd = STDIN_FILENO;
  ::epoll_ctl(flood.poller, EPOLL_CTL_ADD, STDIN_FILENO, &stdinEvent);
  for (long i = 0; i < connections; ++i) flood.open();
  std::printf("flooding\n");
  std::fflush(stdout);

  epoll_event events[256];
  bool quit = false;
  while (!quit && std::chrono::steady_clock::now() < end) {
    const int ready = ::epoll_wait(flood.poller, events, 256, 50);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      if (fd == STDIN_FILENO) {
        char byte;
        quit = ::read(STDIN_FILENO, &byte, 1) <= 0;
        continue;
      }
      const bool gone = (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
      if (gone || !flood.write(fd)) {
        flood.close(fd);
        flood.open();
      }
    }
  }
  for (const auto& [fd, written] : flood.written) ::close(fd);
  std::printf("done opened=%ld closed=%ld sent=%ld\n", flood.tally.opened, flood.tally.closed, flood.tally.sent);
  return 0;
}
