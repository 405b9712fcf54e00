#include "LoopbackPeers.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <future>
#include <memory>

namespace engine::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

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

void LoopbackPeer::stop() {
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

void LoopbackPeer::start() {
  acceptNext();
  thread_ = std::thread([this] { io_.run(); });
}

void LoopbackPeer::acceptNext() {
  acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) return;
    ++accepted_;
    onAccepted(std::move(socket));
    acceptNext();
  });
}

EchoServer::EchoServer(const std::string& address, std::uint16_t port) : LoopbackPeer(address, port) { start(); }

void EchoServer::onAccepted(tcp::socket socket) { std::make_shared<EchoSession>(std::move(socket))->readNext(); }

SilentServer::SilentServer(const std::string& address, std::uint16_t port) : LoopbackPeer(address, port) { start(); }

void SilentServer::onAccepted(tcp::socket socket) { held_.push_back(std::move(socket)); }

void SilentServer::release() {
  std::promise<void> done;
  asio::post(io_, [&] {
    held_.clear();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace engine::testing
