// Load generator for the relay benchmarks: a sink/echo/split target, SOCKS5 streams, a
// sequential CONNECT+echo latency loop, a request loop on one connection, a holder of idle
// relayed connections, and the application's calls of the local API while local processes
// hold it with slow requests, and a script's calls without the token. Plain blocking sockets and one thread per stream keep the tool
// itself out of the measurement's way.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Endpoint {
  std::string host = "127.0.0.1";
  int port = 0;
};

Endpoint parseEndpoint(const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return {"127.0.0.1", std::atoi(text.c_str())};
  return {text.substr(0, colon), std::atoi(text.c_str() + colon + 1)};
}

int dial(const Endpoint& to) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(to.port));
  ::inet_pton(AF_INET, to.host.c_str(), &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readExactly(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct Proxy {
  Endpoint at;
  std::string user;
  std::string password;
};

// Opens a connection to target, through the SOCKS5 proxy when one is given.
int open(const std::optional<Proxy>& proxy, const Endpoint& target) {
  if (!proxy) return dial(target);
  int fd = dial(proxy->at);
  if (fd < 0) return -1;
  const bool auth = !proxy->user.empty();
  const char greeting[] = {5, 1, static_cast<char>(auth ? 2 : 0)};
  char answer[2];
  if (!writeAll(fd, greeting, 3) || !readExactly(fd, answer, 2) || answer[1] != greeting[2]) {
    ::close(fd);
    return -1;
  }
  if (auth) {
    std::string login{char(1), static_cast<char>(proxy->user.size())};
    login += proxy->user;
    login.push_back(static_cast<char>(proxy->password.size()));
    login += proxy->password;
    if (!writeAll(fd, login.data(), login.size()) || !readExactly(fd, answer, 2) || answer[1] != 0) {
      ::close(fd);
      return -1;
    }
  }
  char request[10] = {5, 1, 0, 1};
  ::inet_pton(AF_INET, target.host.c_str(), request + 4);
  request[8] = static_cast<char>(target.port >> 8);
  request[9] = static_cast<char>(target.port & 0xFF);
  char reply[10];
  if (!writeAll(fd, request, 10) || !readExactly(fd, reply, 10) || reply[1] != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int listenOn(int port, int* chosen) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4096) != 0) {
    std::perror("listen");
    std::exit(1);
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *chosen = ntohs(addr.sin_port);
  return fd;
}

void raiseFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A site that answers each request byte in two writes 1 ms apart, as a server that sends its
// head and then its body does; it sends without delay itself, so only the path between can
// hold the second write back.
void answerInTwoWrites(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char byte = 0;
  while (::recv(fd, &byte, 1, 0) == 1) {
    if (!writeAll(fd, "a", 1)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!writeAll(fd, "b", 1)) break;
  }
  ::close(fd);
}

// The target: echo answers the latency loop; sink discards, so throughput streams measure
// one direction without the echo filling the client's receive window; split answers the
// request loop in two writes.
int serve(int port, const std::string& kind) {
  raiseFileLimit();
  int chosen = 0;
  int listener = listenOn(port, &chosen);
  std::printf("target listening on 127.0.0.1:%d\n", chosen);
  std::fflush(stdout);
  const bool echo = kind == "echo";
  if (kind == "park") {
    // Idle connections only: kept open without a thread each, and closed once the peer closes
    // (so a relay in front ends, rather than lingering with a side still open).
    std::mutex mu;
    std::vector<int> parked;
    std::thread closer([&] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard lock(mu);
        std::vector<pollfd> polled;
        for (const int fd : parked) polled.push_back({fd, POLLIN, 0});
        if (polled.empty() || ::poll(polled.data(), polled.size(), 0) <= 0) continue;
        std::vector<int> open;
        for (const auto& p : polled) {
          char byte;
          if (p.revents != 0 && ::recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0) ::close(p.fd);
          else open.push_back(p.fd);
        }
        parked.swap(open);
      }
    });
    for (;;) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mu);
      parked.push_back(fd);
    }
  }
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    if (kind == "split") {
      std::thread(answerInTwoWrites, fd).detach();
      continue;
    }
    std::thread([fd, echo] {
      std::vector<char> buffer(256 * 1024);
      for (;;) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        if (echo && !writeAll(fd, buffer.data(), static_cast<size_t>(n))) break;
      }
      ::close(fd);
    }).detach();
  }
}

// N streams writing to a sink for the given time; prints total Gbit/s.
int throughput(const std::optional<Proxy>& proxy, const Endpoint& target, int streams, double seconds) {
  std::atomic<uint64_t> total{0};
  std::atomic<int> failures{0};
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> workers;
  for (int i = 0; i < streams; ++i) {
    workers.emplace_back([&] {
      int fd = open(proxy, target);
      if (fd < 0) { ++failures; return; }
      std::vector<char> buffer(128 * 1024, 'x');
      uint64_t sent = 0;
      while (Clock::now() < end) {
        if (!writeAll(fd, buffer.data(), buffer.size())) { ++failures; break; }
        sent += buffer.size();
      }
      ::close(fd);
      total += sent;
    });
  }
  for (auto& w : workers) w.join();
  if (failures > 0) { std::printf("error: %d streams failed\n", failures.load()); return 1; }
  std::printf("%.2f\n", static_cast<double>(total) * 8 / seconds / 1e9);
  return 0;
}

// Sequential connections: (proxy handshake +) CONNECT + 1-byte echo + close. Prints
// connections per second, p50 and p99 in microseconds.
int latency(const std::optional<Proxy>& proxy, const Endpoint& target, int count) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    auto t0 = Clock::now();
    int fd = open(proxy, target);
    char byte = 'p';
    if (fd < 0 || !writeAll(fd, &byte, 1) || !readExactly(fd, &byte, 1)) {
      std::printf("error: connection %d failed\n", i);
      return 1;
    }
    ::close(fd);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
  std::printf("%.0f %.0f %.0f\n", count / elapsed, at(0.50), at(0.99));
  return 0;
}

// count requests on one connection: one byte out, the two-part answer back. Prints the p50 and
// p99 of a request in microseconds.
int requests(const std::optional<Proxy>& proxy, const Endpoint& target, int count) {
  int fd = open(proxy, target);
  if (fd < 0) {
    std::printf("error: no connection\n");
    return 1;
  }
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto t0 = Clock::now();
    char answer[2];
    if (!writeAll(fd, "q", 1) || !readExactly(fd, answer, 2)) {
      std::printf("error: request %d failed\n", i);
      return 1;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  ::close(fd);
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
  std::printf("%.0f %.0f\n", at(0.50), at(0.99));
  return 0;
}

// Opens count idle connections (spread over the proxy ports given) and holds them until stdin
// closes; prints how many opened.
int hold(const std::vector<Proxy>& proxies, const Endpoint& target, int count) {
  raiseFileLimit();
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    int fd = open(proxies[static_cast<size_t>(i) % proxies.size()], target);
    if (fd < 0) break;
    fds.push_back(fd);
  }
  std::printf("%zu\n", fds.size());
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {}
  for (int fd : fds) ::close(fd);
  return 0;
}

// One request on a connection of its own, read until the server closes: what came back.
std::string exchange(const Endpoint& to, const std::string& request) {
  const int fd = dial(to);
  std::string answer;
  if (fd >= 0 && writeAll(fd, request.data(), request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  return answer;
}

struct CallTimes {
  int answered = 0;
  int calls = 0;
  double p50 = 0;
  double worst = 0;
};

// calls application calls (token from tokenFile), each on a connection of its own, one after
// the other, 50 ms apart: how many were answered 200, the p50 and worst time in milliseconds.
CallTimes timeApplicationCalls(int apiPort, const std::string& tokenFile, int calls) {
  std::string token;
  std::ifstream(tokenFile) >> token;
  const Endpoint api{"127.0.0.1", apiPort};
  const std::string call = "POST /api/get_server_status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(apiPort) +
                           "\r\nX-Quenby-Token: " + token + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  std::vector<double> millis;
  CallTimes times;
  times.calls = calls;
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    const std::string answer = exchange(api, call);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (answer.rfind("HTTP/1.1 200", 0) == 0) ++times.answered;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::sort(millis.begin(), millis.end());
  times.p50 = millis[millis.size() / 2];
  times.worst = millis.back();
  return times;
}

// count connections to the API port, each dribbling a request line a byte every 200 ms and
// never finishing it, while the application's calls are timed. Prints how many connections
// held it, then the calls' figures.
int apiLoris(int apiPort, int count, const std::string& tokenFile, int calls) {
  raiseFileLimit();
  const Endpoint api{"127.0.0.1", apiPort};
  const std::string line = "POST /api/get_server_status HTTP/1.1";
  std::vector<int> loris;
  for (int i = 0; i < count; ++i) {
    const int fd = dial(api);
    if (fd < 0) break;
    ::send(fd, line.data(), 1, MSG_NOSIGNAL);
    loris.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread dribbler([&] {
    for (std::size_t at = 1; at < line.size() && !done; ++at) {
      for (const int fd : loris) ::send(fd, line.data() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  const CallTimes times = timeApplicationCalls(apiPort, tokenFile, calls);
  done = true;
  dribbler.join();
  for (const int fd : loris) ::close(fd);
  std::printf("%zu %d %d %.1f %.1f\n", loris.size(), times.answered, times.calls, times.p50, times.worst);
  return 0;
}

// The application's calls alone, timed while something else loads the API: prints how many
// were answered, of how many, the p50 and worst in milliseconds.
int apiCalls(int apiPort, const std::string& tokenFile, int calls) {
  const CallTimes times = timeApplicationCalls(apiPort, tokenFile, calls);
  std::printf("%d %d %.1f %.1f\n", times.answered, times.calls, times.p50, times.worst);
  return 0;
}

// A script's calls without the token, one after the other, each on a connection of its own read
// to its end: prints how many were answered 200, told 503 and closed with no status line, of
// how many, and the p50 and worst time in milliseconds.
int apiScript(int apiPort, int calls) {
  const Endpoint api{"127.0.0.1", apiPort};
  const std::string call = "GET /v1/today_proxy_list?num=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(apiPort) +
                           "\r\nConnection: close\r\n\r\n";
  int answered = 0;
  int unavailable = 0;
  int bare = 0;
  std::vector<double> millis;
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    const std::string answer = exchange(api, call);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (answer.rfind("HTTP/1.1 200", 0) == 0) {
      ++answered;
    } else if (answer.rfind("HTTP/1.1 503", 0) == 0) {
      ++unavailable;
    } else if (answer.rfind("HTTP/1.", 0) != 0) {
      ++bare;
    }
  }
  std::sort(millis.begin(), millis.end());
  std::printf("%d %d %d %d %.1f %.1f\n", answered, unavailable, bare, calls, millis[millis.size() / 2], millis.back());
  return 0;
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: socks-load serve PORT [echo|sink|park|split]\n"
      "       socks-load throughput TARGET STREAMS SECONDS [PROXY [USER PASS]]\n"
      "       socks-load latency TARGET COUNT [PROXY [USER PASS]]\n"
      "       socks-load requests TARGET COUNT [PROXY [USER PASS]]\n"
      "       socks-load hold TARGET COUNT PROXY_HOST FIRST_PORT PORTS\n"
      "       socks-load api-loris API_PORT COUNT TOKEN_FILE CALLS\n"
      "       socks-load api-calls API_PORT TOKEN_FILE CALLS\n"
      "       socks-load api-script API_PORT CALLS\n",
      stderr);
  std::exit(2);
}

std::optional<Proxy> proxyFrom(int argc, char** argv, int at) {
  if (argc <= at) return std::nullopt;
  Proxy proxy{parseEndpoint(argv[at]), "", ""};
  if (argc > at + 2) {
    proxy.user = argv[at + 1];
    proxy.password = argv[at + 2];
  }
  return proxy;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage();
  const std::string mode = argv[1];
  if (mode == "serve") return serve(std::atoi(argv[2]), argc < 4 ? "echo" : argv[3]);
  if (mode == "throughput" && argc >= 5)
    return throughput(proxyFrom(argc, argv, 5), parseEndpoint(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
  if (mode == "latency" && argc >= 4) return latency(proxyFrom(argc, argv, 4), parseEndpoint(argv[2]), std::atoi(argv[3]));
  if (mode == "requests" && argc >= 4)
    return requests(proxyFrom(argc, argv, 4), parseEndpoint(argv[2]), std::atoi(argv[3]));
  if (mode == "api-loris" && argc >= 6) return apiLoris(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]));
  if (mode == "api-calls" && argc >= 5) return apiCalls(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
  if (mode == "api-script" && argc >= 4) return apiScript(std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "hold" && argc >= 7) {
    std::vector<Proxy> proxies;
    for (int p = 0; p < std::atoi(argv[6]); ++p) proxies.push_back({{argv[4], std::atoi(argv[5]) + p}, "", ""});
    return hold(proxies, parseEndpoint(argv[2]), std::atoi(argv[3]));
  }
  usage();
}
