#pragma once
// A blocking loopback connection to a port, for tests of callers that wait, hold back, stall
// or leave. Every read is bounded (5 s).
#include <cstdint>
#include <string>

namespace engine::testing {

class Waiting {
 public:
  explicit Waiting(std::uint16_t port, const std::string& opening = {});
  ~Waiting();
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

  bool connected() const { return connected_; }
  int descriptor() const { return fd_; }
  // False when the connection refused the bytes (it was reset).
  bool send(const std::string& bytes);
  // True when the server closes it within timeoutMs; false when it stays open that long.
  bool closedWithin(int timeoutMs);
  // Everything the server sends until it closes (5 s at most).
  std::string untilClosed();
  // Like untilClosed, and whether it ended in an orderly end of stream rather than a reset or
  // silence.
  std::string untilClosed(bool& endedCleanly);
  // Bytes the server has sent that this side has not read yet.
  int unread() const;
  // One reply's status line and body, read by its Content-Length; empty when none came.
  std::string reply();
  // Leaves as a caller that resets its connection (an abortive close).
  void reset();
  // Shuts the write side: the server reads the end of the request stream.
  void shutWrite();

 private:
  int fd_;
  bool connected_ = false;
};

// The server's own socket of a connection, in this process: the one whose peer is client's
// local address (-1 when none).
int serverSideOf(const Waiting& client);

}  // namespace engine::testing
