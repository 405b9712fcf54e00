// api-churn API_PORT CONNECTIONS unfinished|whole WORKERS CALLS PATH: a script's workers beside a
// churn of local connections to the local API. Each of CONNECTIONS connections sends either an
// unfinished request (its request line and a header, never the blank line) or 400 whole
// pipelined requests for "/nope" that it never reads, and is opened again as soon as the engine
// closes it. Once the churn has run a second, WORKERS threads each make CALLS calls of PATH (a
// GET without the token), one after the other, each on a connection of its own read to its end.
// Prints "answered=A unavailable=U other=O bare=B calls=N reopened=R": calls answered 200, told
// 503, given another status, closed with no status line (a reset or a close without a reply),
// and how often the churn reopened a connection. A measuring tool: at most 1,000 connections,
// 60 s per call, and the churn ends with the workers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "LoopbackAddress.h"

namespace {

// Connections that send what they were given, read nothing and come back when closed.
class Churn {
 public:
  Churn(int port, std::string bytes) : target_(loopbackAddress(port)), bytes_(std::move(bytes)) {
    poller_ = ::epoll_create1(EPOLL_CLOEXEC);
  }
  ~Churn() {
    for (const auto& [fd, sent] : sent_) ::close(fd);
    ::close(poller_);
  }

  void open() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int small = 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0 && errno != EINPROGRESS) {
      ::close(fd);
      return;
    }
    watch(fd, EPOLL_CTL_ADD, EPOLLOUT | EPOLLRDHUP);
    sent_[fd] = 0;
  }

  // Until stop is set: writes what each connection takes and reopens the closed ones.
  void run(const std::atomic<bool>& stop) {
    epoll_event events[256];
    while (!stop.load()) {
      const int ready = ::epoll_wait(poller_, events, 256, 50);
      for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        const bool closed = (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        if (closed || !send(fd)) {
          close(fd);
          ++reopened_;
          open();
        }
      }
    }
  }

  long reopened() const { return reopened_; }

 private:
  void watch(int fd, int operation, std::uint32_t what) {
    epoll_event event{};
    event.events = what;
    event.data.fd = fd;
    ::epoll_ctl(poller_, operation, fd, &event);
  }

  // False when the connection failed.
  bool send(int fd) {
    std::size_t& done = sent_[fd];
    while (done < bytes_.size()) {
      const ssize_t n = ::send(fd, bytes_.data() + done, bytes_.size() - done, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      done += static_cast<std::size_t>(n);
    }
    watch(fd, EPOLL_CTL_MOD, EPOLLRDHUP);  // all is sent: only the close matters now
    return true;
  }

  void close(int fd) {
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    sent_.erase(fd);
  }

  sockaddr_in target_;
  std::string bytes_;
  int poller_ = -1;
  std::unordered_map<int, std::size_t> sent_;
  long reopened_ = 0;
};

enum class Outcome { answered, unavailable, other, bare };

// One call on a connection of its own, read until the engine closes it.
Outcome call(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval limit{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const sockaddr_in target = loopbackAddress(port);
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 200", 0) == 0) return Outcome::answered;
  if (answer.rfind("HTTP/1.1 503", 0) == 0) return Outcome::unavailable;
  if (answer.rfind("HTTP/1.", 0) == 0) return Outcome::other;
  return Outcome::bare;
}

std::string churnBytes(const std::string& kind, const std::string& host) {
  if (kind == "unfinished") return "GET /v1/ips?num=1 HTTP/1.1\r\nHost: " + host + "\r\n";
  std::string pipelined;
  for (int i = 0; i < 400; ++i) pipelined += "GET /nope HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  return pipelined;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 7 ? argv[3] : "";
  if (kind != "unfinished" && kind != "whole") {
    std::fprintf(stderr, "usage: %s API_PORT CONNECTIONS unfinished|whole WORKERS CALLS PATH\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const long connections = std::clamp(std::atol(argv[2]), 0L, 1000L);
  const int workers = std::clamp(std::atoi(argv[4]), 1, 100);
  const int calls = std::clamp(std::atoi(argv[5]), 1, 100);
  const std::string host = "127.0.0.1:" + std::to_string(port);

  Churn churn(port, churnBytes(kind, host));
  for (long i = 0; i < connections; ++i) churn.open();
  std::atomic<bool> stop{false};
  std::thread churning([&] { churn.run(stop); });
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const std::string request = std::string("GET ") + argv[6] + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  std::vector<std::atomic<int>> tally(4);
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (int c = 0; c < calls; ++c) ++tally[static_cast<std::size_t>(call(port, request))];
    });
  }
  for (auto& thread : threads) thread.join();
  stop = true;
  churning.join();
  std::printf("answered=%d unavailable=%d other=%d bare=%d calls=%d reopened=%ld\n", tally[0].load(), tally[1].load(),
              tally[2].load(), tally[3].load(), workers * calls, churn.reopened());
  return 0;
}
