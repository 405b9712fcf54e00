#pragma once
// Small TCP peers on loopback for engine tests, each on a thread of its own until destroyed.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <string>
#include <thread>

namespace engine::testing {

// Accepts on address:port (0: a free port) and runs a session per connection.
class LoopbackPeer {
 public:
  virtual ~LoopbackPeer();
  std::uint16_t port() const { return port_; }
  std::size_t accepted() const { return accepted_.load(); }
  // The peer counts an accept on its own thread, which may run after the engine has answered.
  bool waitForAccepted(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 protected:
  LoopbackPeer(const std::string& address, std::uint16_t port);
  void start();
  // Every derived destructor calls this first, so no callback runs into a half-destroyed peer.
  void stop();
  virtual void onAccepted(boost::asio::ip::tcp::socket socket) = 0;

  boost::asio::io_context io_;

 private:
  void acceptNext();

  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> accepted_{0};
  std::thread thread_;
};

// Sends back every byte it receives.
class EchoServer : public LoopbackPeer {
 public:
  explicit EchoServer(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~EchoServer() override { stop(); }

 private:
  void onAccepted(boost::asio::ip::tcp::socket socket) override;
};

// Accepts and never says a word, like an upstream that hangs; release() closes what it holds.
class SilentServer : public LoopbackPeer {
 public:
  explicit SilentServer(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~SilentServer() override { stop(); }
  void release();

 private:
  void onAccepted(boost::asio::ip::tcp::socket socket) override;
  std::list<boost::asio::ip::tcp::socket> held_;
};

// Answers every request 200 with a page of 64 MiB that it sends 16 KiB at a time, 100 ms
// apart, until the client closes; counts the connections the client closed before the end.
class SlowPageServer : public LoopbackPeer {
 public:
  explicit SlowPageServer(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~SlowPageServer() override { stop(); }
  std::size_t closedEarly() const { return closedEarly_.load(); }

 private:
  void onAccepted(boost::asio::ip::tcp::socket socket) override;
  std::atomic<std::size_t> closedEarly_{0};
};

}  // namespace engine::testing
