#include "EngineTestPeers.h"

#include "PortReservation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace engine::testing {

namespace {

int bindLoopbackOrAny(int port, bool any) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(any ? INADDR_ANY : INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

void setReceiveTimeout(int fd, int timeoutMs) {
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::string headerValue(const std::string& head, const std::string& name) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = lower.find("\n" + name + ":");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 2;
  const auto end = head.find('\r', start);
  std::string value = head.substr(start, end - start);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

}  // namespace

// Below the ephemeral range and reserved: a port the system hands out could go to another
// program's outgoing connection or listener before the test listens on it.
int freePort() { return freePortRange(1); }

int freePortRange(int count) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> base(20000, 32000 - count);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int first = base(random);
    bool allFree = true;
    for (int p = first; p < first + count && allFree; ++p) {
      const int fd = bindLoopbackOrAny(p, true);
      allFree = fd >= 0;
      if (fd >= 0) ::close(fd);
    }
    if (allFree && reservePorts(first, count)) return first;
  }
  throw std::runtime_error("no free port range");
}

bool waitUntilListening(int port) {
  for (int attempt = 0; attempt < 250; ++attempt) {
    const int fd = connectTo(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

namespace {

// An address of /proc/net/tcp or tcp6: the bytes in order, each 32-bit word written in the
// host's order.
std::string procNetAddress(const std::string& hex) {
  unsigned char bytes[16] = {};
  const std::size_t words = hex.size() / 8;
  for (std::size_t i = 0; i < words && i < 4; ++i) {
    const auto word = static_cast<std::uint32_t>(std::stoul(hex.substr(i * 8, 8), nullptr, 16));
    std::memcpy(bytes + i * 4, &word, 4);
  }
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(words == 1 ? AF_INET : AF_INET6, bytes, text, sizeof text);
  return text;
}

}  // namespace

std::set<std::string> listeningAddresses(int port, const std::string& procNet) {
  constexpr const char* kListen = "0A";
  std::set<std::string> addresses;
  for (const char* table : {"/tcp", "/tcp6"}) {
    std::ifstream in(procNet + table);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const auto colon = local.find(':');
      if (state != kListen || colon == std::string::npos) continue;
      if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
      addresses.insert(procNetAddress(local.substr(0, colon)));
    }
  }
  return addresses;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
  for (const auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
  if (rc != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeStdin();
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

bool ChildProcess::readSome(int timeoutMs) {
  pollfd p{stdoutFd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t count = ::read(stdoutFd_, buffer, sizeof buffer);
  if (count <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

bool ChildProcess::waitForLine(const std::string& text, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (output_.find(text, scanned_) != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!readSome(static_cast<int>(left.count()))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::writeStdin(const std::string& text) {
  if (stdinFd_ >= 0) (void)!::write(stdinFd_, text.data(), text.size());
}

void ChildProcess::closeStdin() {
  if (stdinFd_ >= 0) ::close(stdinFd_);
  stdinFd_ = -1;
}

void ChildProcess::signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

int ChildProcess::wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      while (readSome(50)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!readSome(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

CurlResult runCurl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"curl", "-sS", "--max-time", "60"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess curl(argv);
  CurlResult result;
  result.exitCode = curl.wait(90000);
  result.body = curl.output();
  return result;
}

LoopbackServer::LoopbackServer(std::function<void(int)> handler) : handler_(std::move(handler)) {
  listenFd_ = bindLoopbackOrAny(0, false);
  ::listen(listenFd_, 64);
  port_ = boundPort(listenFd_);
  acceptThread_ = std::thread([this] {
    for (int served = 0; served < 1000; ++served) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0 || stopping_.load()) {
        if (fd >= 0) ::close(fd);
        return;
      }
      std::lock_guard lock(mu_);
      workers_.emplace_back([this, fd] { handler_(fd); });
    }
  });
}

LoopbackServer::~LoopbackServer() {
  stopping_.store(true);
  ::shutdown(listenFd_, SHUT_RDWR);
  ::close(listenFd_);
  acceptThread_.join();
  for (auto& worker : workers_) worker.join();
}

std::vector<std::string> LoopbackHttpTarget::requestHeads() const {
  std::lock_guard lock(mu_);
  return heads_;
}

namespace {

// The bytes of a connection after its head: what was read with the head first, then the socket.
class BodyReader {
 public:
  BodyReader(int fd, std::string pending) : fd_(fd), pending_(std::move(pending)) {}
  // Up to size bytes, fewer only at the end of the stream.
  std::string take(std::size_t size) {
    while (pending_.size() < size && fill()) {
    }
    std::string taken = pending_.substr(0, size);
    pending_.erase(0, taken.size());
    return taken;
  }
  // A line without its CR LF; false at the end of the stream.
  bool line(std::string& out) {
    std::size_t end;
    while ((end = pending_.find("\r\n")) == std::string::npos) {
      if (!fill()) return false;
    }
    out = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    return true;
  }

 private:
  bool fill() {
    char buffer[65536];
    const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  int fd_;
  std::string pending_;
};

// Size and checksum of a request body: chunked, by Content-Length, or until the half-close.
std::pair<std::uint64_t, std::uint64_t> sumBody(const std::string& head, BodyReader& body) {
  std::uint64_t size = 0;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&](const std::string& bytes) {
    hash = fnv64(bytes.data(), bytes.size(), hash);
    size += bytes.size();
  };
  if (headerValue(head, "transfer-encoding") == "chunked") {
    std::string line;
    while (body.line(line)) {
      const std::uint64_t chunk = std::stoull(line, nullptr, 16);
      if (chunk == 0) break;
      add(body.take(chunk));
      body.take(2);
    }
    while (body.line(line) && !line.empty()) {
    }
    return {size, hash};
  }
  const std::string lengthText = headerValue(head, "content-length");
  const bool untilClose = lengthText.empty();
  const std::uint64_t expected = untilClose ? 0 : std::stoull(lengthText);
  while (untilClose || size < expected) {
    const std::string bytes = body.take(untilClose ? 65536 : std::min<std::uint64_t>(65536, expected - size));
    if (bytes.empty()) break;
    add(bytes);
  }
  return {size, hash};
}

std::string patternBytes(std::uint64_t from, std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = patternByte(from + i);
  return bytes;
}

// N pattern bytes in chunks of at most 1000, or (unframed) bare until the close.
void sendPattern(int fd, std::uint64_t size, bool chunked) {
  const std::string head = chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                   : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  sendAll(fd, head.data(), head.size());
  for (std::uint64_t sent = 0; sent < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(1000, size - sent));
    std::string piece = patternBytes(sent, n);
    if (chunked) {
      char sizeLine[32];
      std::snprintf(sizeLine, sizeof sizeLine, "%zx;ext=1\r\n", n);
      piece = sizeLine + piece + "\r\n";
    }
    if (!sendAll(fd, piece.data(), piece.size())) return;
    sent += n;
  }
  if (chunked) {
    constexpr std::string_view lastChunk = "0\r\nX-Trailer: t\r\n\r\n";
    sendAll(fd, lastChunk.data(), lastChunk.size());
  }
}

}  // namespace

void LoopbackHttpTarget::serve(int fd) {
  setReceiveTimeout(fd, 30000);
  std::string data;
  char buffer[65536];
  std::size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < 65536) {
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    data.append(buffer, static_cast<std::size_t>(count));
  }
  if (headEnd == std::string::npos) {
    ::close(fd);
    return;
  }
  const std::string head = data.substr(0, headEnd + 4);
  {
    std::lock_guard lock(mu_);
    heads_.push_back(head);
  }
  BodyReader rest(fd, data.substr(head.size()));
  const std::string target = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
  std::string body;
  if (target.rfind("/bytes/", 0) == 0) {
    const std::uint64_t size = std::stoull(target.substr(7));
    const std::string responseHead = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
    sendAll(fd, responseHead.data(), responseHead.size());
    std::string chunk(65536, '\0');
    for (std::uint64_t sent = 0; sent < size;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - sent));
      for (std::size_t i = 0; i < n; ++i) chunk[i] = patternByte(sent + i);
      if (!sendAll(fd, chunk.data(), n)) break;
      sent += n;
    }
    ::close(fd);
    return;
  }
  if (target.rfind("/chunked/", 0) == 0 || target.rfind("/unframed/", 0) == 0) {
    const bool chunked = target[1] == 'c';
    sendPattern(fd, std::stoull(target.substr(target.find('/', 1) + 1)), chunked);
    ::close(fd);
    return;
  }
  if (target == "/sum") {
    const auto [size, hash] = sumBody(head, rest);
    body = std::to_string(size) + " " + hex64(hash);
  } else if (target.find("/hello") != std::string::npos) {
    body = "hello from target";
  } else {
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    sendAll(fd, notFound.data(), notFound.size());
    ::close(fd);
    return;
  }
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body;
  sendAll(fd, response.data(), response.size());
  ::close(fd);
}

char patternByte(std::uint64_t i) { return static_cast<char>((i * 131 + (i >> 12)) & 0xFF); }

std::uint64_t fnv64(const char* data, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::vector<std::string> HalfCloseSocks5Upstream::users() const {
  std::lock_guard lock(mu_);
  return users_;
}

namespace {

bool receiveExactly(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Copies until end of stream, then passes the end on as a half-close.
void copyThenShutdown(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got <= 0 || !sendAll(to, buffer, static_cast<std::size_t>(got))) break;
  }
  ::shutdown(to, SHUT_WR);
}

}  // namespace

void HalfCloseSocks5Upstream::serve(int fd) {
  setReceiveTimeout(fd, 30000);
  unsigned char head[2];
  char methods[255];
  if (!receiveExactly(fd, reinterpret_cast<char*>(head), 2) || !receiveExactly(fd, methods, head[1])) {
    ::close(fd);
    return;
  }
  sendAll(fd, "\x05\x02", 2);
  unsigned char length = 0;
  char user[256] = {};
  char password[256] = {};
  bool ok = receiveExactly(fd, reinterpret_cast<char*>(head), 1) && receiveExactly(fd, reinterpret_cast<char*>(&length), 1) &&
            receiveExactly(fd, user, length);
  const std::string userName(user, length);
  ok = ok && receiveExactly(fd, reinterpret_cast<char*>(&length), 1) && receiveExactly(fd, password, length);
  char request[10];
  ok = ok && sendAll(fd, "\x01\x00", 2) && receiveExactly(fd, request, sizeof request) && request[3] == 1;
  if (!ok) {
    ::close(fd);
    return;
  }
  {
    std::lock_guard lock(mu_);
    users_.push_back(userName);
  }
  const int targetPort = (static_cast<unsigned char>(request[8]) << 8) | static_cast<unsigned char>(request[9]);
  const int upstream = connectTo(targetPort);
  sendAll(fd, "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
  std::thread toTarget([fd, upstream] { copyThenShutdown(fd, upstream); });
  copyThenShutdown(upstream, fd);
  toTarget.join();
  ::close(upstream);
  ::close(fd);
}

RawClient::RawClient(int port) : fd_(connectTo(port)) {}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

void RawClient::send(const std::string& bytes) { sendAll(fd_, bytes.data(), bytes.size()); }

void RawClient::shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

std::string RawClient::receive(std::size_t count, int timeoutMs) {
  setReceiveTimeout(fd_, timeoutMs);
  std::string data;
  char buffer[65536];
  while (data.size() < count) {
    const ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, count - data.size()), 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

std::string RawClient::receiveAll(int timeoutMs) { return receive(static_cast<std::size_t>(-1) / 2, timeoutMs); }

std::string socks5ConnectRequestBytes(int port) {
  std::string bytes = fromHex("050100017f000001");
  bytes += static_cast<char>((port >> 8) & 0xFF);
  bytes += static_cast<char>(port & 0xFF);
  return bytes;
}

std::string hexBytes(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace engine::testing
