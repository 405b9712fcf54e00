/*
 * Runs loopback TCP peers whose sockets are all served by one io_context on one thread per peer.
 * The base class accepts, counts and hands each socket to onAccepted, where a derived peer either
 * starts a session or keeps the socket. Sessions own themselves through the shared_ptr in their
 * pending handler, so they vanish once nothing is pending. Derived constructors call start and
 * derived destructors call stop, because the accept loop calls a virtual method.
 */
#include "LoopbackPeers.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <future>
#include <memory>

namespace engine::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Reads and writes alternate: the next read starts only after the whole chunk is written, so the
// single buffer is never overwritten while it is being sent.
struct EchoSession : std::enable_shared_from_this<EchoSession> {
  explicit EchoSession(tcp::socket s) : socket(std::move(s)) {}
  void readNext() {
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
      if (ec) return;
      asio::async_write(self->socket, asio::buffer(self->buffer, n), [self](boost::system::error_code writeError, std::size_t) {
        if (!writeError) self->readNext();
      });
    });
  }
  tcp::socket socket;
  std::array<char, 4096> buffer{};
};

// The total must stay a multiple of the piece: sendPiece stops on equality, which 64 MiB / 16 KiB
// = 4096 whole pieces reach exactly. At 100 ms each the page takes about 410 s.
constexpr std::size_t kSlowPageBytes = 64 * 1024 * 1024;
constexpr std::size_t kSlowPiece = 16 * 1024;

struct SlowPageSession : std::enable_shared_from_this<SlowPageSession> {
  SlowPageSession(tcp::socket s, std::atomic<std::size_t>& closed)
      : socket(std::move(s)), timer(socket.get_executor()), closedEarly(closed) {}

  void readRequest() {
    asio::async_read_until(socket, request, "\r\n\r\n", [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return;
      self->head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(kSlowPageBytes) +
                   "\r\n\r\n";
      asio::async_write(self->socket, asio::buffer(self->head), [self](boost::system::error_code writeError, std::size_t) {
        if (!writeError) self->sendPiece();
      });
    });
  }
  void sendPiece() {
    if (sent == kSlowPageBytes) return;
    timer.expires_after(std::chrono::milliseconds(100));
    timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return;
      asio::async_write(self->socket, asio::buffer(self->piece), [self](boost::system::error_code writeError, std::size_t n) {
        self->sent += n;
        // A failed write is how the client's close shows itself, since the session reads nothing
        // after the request head.
        if (writeError) {
          ++self->closedEarly;
          return;
        }
        self->sendPiece();
      });
    });
  }

  tcp::socket socket;
  asio::steady_timer timer;
  // Belongs to the server, not the session. It stays valid because the server joins its thread
  // before its members go.
  std::atomic<std::size_t>& closedEarly;
  asio::streambuf request;
  std::string head;
  std::string piece = std::string(kSlowPiece, 'x');
  std::size_t sent = 0;
};

}  // namespace

LoopbackPeer::LoopbackPeer(const std::string& address, std::uint16_t port)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address(address), port)), port_(acceptor_.local_endpoint().port()) {}

LoopbackPeer::~LoopbackPeer() { stop(); }

bool LoopbackPeer::waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (accepted() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Can be called repeatedly: the derived destructor calls it first and the base destructor again,
// when the thread is no longer joinable.
void LoopbackPeer::stop() {
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

void LoopbackPeer::start() {
  // The accept is queued before the thread starts, since run() returns at once when it has no
  // work.
  acceptNext();
  thread_ = std::thread([this] { io_.run(); });
}

void LoopbackPeer::acceptNext() {
  acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) return;
    // Counted before the session starts, so a peer that has begun to answer has already been
    // counted. An accept error ends the loop for good.
    ++accepted_;
    onAccepted(std::move(socket));
    acceptNext();
  });
}

EchoServer::EchoServer(const std::string& address, std::uint16_t port) : LoopbackPeer(address, port) { start(); }

void EchoServer::onAccepted(tcp::socket socket) { std::make_shared<EchoSession>(std::move(socket))->readNext(); }

SilentServer::SilentServer(const std::string& address, std::uint16_t port) : LoopbackPeer(address, port) { start(); }

void SilentServer::onAccepted(tcp::socket socket) { held_.push_back(std::move(socket)); }

SlowPageServer::SlowPageServer(const std::string& address, std::uint16_t port) : LoopbackPeer(address, port) {
  start();
}

void SlowPageServer::onAccepted(tcp::socket socket) {
  std::make_shared<SlowPageSession>(std::move(socket), closedEarly_)->readRequest();
}

// held_ is touched only on the peer's thread, so the clearing is posted there and the caller
// blocks until it is done. Call it while that thread runs; after stop() the posted work would
// never run and the wait would not end.
void SilentServer::release() {
  std::promise<void> done;
  asio::post(io_, [&] {
    held_.clear();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace engine::testing
