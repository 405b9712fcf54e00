#pragma once
// Real peers for the engine's tests, all on loopback: free ports, child processes
// (microsocks, curl, the runner), a small HTTP target and a blocking raw-byte client.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// A free port for one listener: a range of one (below).
int freePort();
// count consecutive ports below 32768 that are free on every interface now, reserved for
// this program (PortReservation.h).
int freePortRange(int count);
// True once something accepts on 127.0.0.1:port, trying for at most about 5 s.
bool waitUntilListening(int port);
// The addresses the kernel has a TCP listener on for port, as the network namespace of
// procNet's owner sees them ("/proc/PID/net"; this process by default): "127.0.0.1", "::1",
// "::" for every interface.
std::set<std::string> listeningAddresses(int port, const std::string& procNet = "/proc/self/net");

// A child process with its output in a pipe; killed (by its pid) when destroyed.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads output lines until one contains text, for at most timeoutMs.
  bool waitForLine(const std::string& text, int timeoutMs = 10000);
  void writeStdin(const std::string& text);
  void closeStdin();
  // Sends the process a signal (SIGTERM, SIGINT) while it runs.
  void signal(int number);
  // Waits for the exit (at most timeoutMs); the exit code, or -1.
  int wait(int timeoutMs = 10000);
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool readSome(int timeoutMs);
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  std::string output_;
  std::size_t scanned_ = 0;
};

// curl with arguments; its stdout, and its exit code.
struct CurlResult {
  int exitCode = -1;
  std::string body;
};
CurlResult runCurl(const std::vector<std::string>& args);

// Accepts on 127.0.0.1 (a free port) and serves each connection on a thread of its own;
// the handler owns the descriptor. Bounded: at most 1000 connections.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int fd)> handler);
  ~LoopbackServer();
  int port() const { return port_; }

 private:
  std::function<void(int)> handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::vector<std::thread> workers_;
  std::thread acceptThread_;
};

// An HTTP/1.x target: "GET /hello" answers "hello from target"; "GET /bytes/N" N pattern
// bytes; "/chunked/N" the same chunked (with an extension and a trailer), "/unframed/N" with no
// length, ended by the close; any request to "/sum" reads its body (chunked, by
// Content-Length, else until the client's half-close) and answers "<size> <fnv64 hex>". Every
// connection is closed after one answer.
class LoopbackHttpTarget {
 public:
  int port() const { return server_.port(); }
  std::vector<std::string> requestHeads() const;

 private:
  void serve(int fd);
  mutable std::mutex mu_;
  std::vector<std::string> heads_;
  LoopbackServer server_{[this](int fd) { serve(fd); }};
};

// The pattern byte at offset i of /bytes/N, and the checksum the target answers with.
char patternByte(std::uint64_t i);
std::uint64_t fnv64(const char* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ULL);
std::string hex64(std::uint64_t value);

// A SOCKS5 upstream that accepts any login (and records the user names), CONNECTs to
// 127.0.0.1 only, and passes a half-close on in both directions.
class HalfCloseSocks5Upstream {
 public:
  int port() const { return server_.port(); }
  std::vector<std::string> users() const;

 private:
  void serve(int fd);
  mutable std::mutex mu_;
  std::vector<std::string> users_;
  LoopbackServer server_{[this](int fd) { serve(fd); }};
};

// A blocking TCP client with a receive timeout, for raw-byte exchanges.
class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  bool connected() const { return fd_ >= 0; }
  void send(const std::string& bytes);
  void shutdownWrite();
  // Reads until count bytes are in hand, the peer closes, or the timeout.
  std::string receive(std::size_t count, int timeoutMs = 10000);
  // Reads until the peer closes (or the timeout).
  std::string receiveAll(int timeoutMs = 10000);

 private:
  int fd_ = -1;
};

// SOCKS5 CONNECT request (no greeting) to 127.0.0.1:port, as raw bytes.
std::string socks5ConnectRequestBytes(int port);
std::string hexBytes(const std::string& text);
std::string fromHex(const std::string& hex);

}  // namespace engine::testing
