/*
 * Sends given bytes over a new connection and collects whatever comes back until the server
 * closes, an error occurs or time runs out. rawExchange drives connect, write and reads as a chain
 * of callbacks on a private io_context, with a timer running beside them. splitReply then cuts the
 * collected bytes into status, head and body, and formPost builds a request to send.
 */
#include "RawHttp.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <functional>

namespace engine::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

RawReply splitReply(const std::string& bytes) {
  RawReply reply;
  const auto headEnd = bytes.find("\r\n\r\n");
  // The status sits at offset 9, after "HTTP/1.1 ", so "HTTP/1.1 200" needs 12 bytes. Anything
  // shorter, or without a finished head, stays at status 0.
  if (bytes.size() < 12 || headEnd == std::string::npos) return reply;
  reply.head = bytes.substr(0, headEnd);
  reply.body = bytes.substr(headEnd + 4);
  reply.status = static_cast<unsigned>(std::stoul(bytes.substr(9, 3)));
  return reply;
}

}  // namespace

RawReply rawExchange(const std::string& host, std::uint16_t port, const std::string& bytes,
                     std::chrono::milliseconds timeout) {
  asio::io_context io;
  tcp::socket socket(io);
  asio::steady_timer timer(io, timeout);
  timer.async_wait([&](boost::system::error_code ec) {
    // Closing the socket makes the pending operation fail, and its handler then ends the chain.
    if (!ec) socket.close();
  });
  // Each way out of the chain cancels the timer; otherwise run() would wait out the full timeout.
  auto finish = [&] { timer.cancel(); };
  std::string received;
  char chunk[4096];
  std::function<void(boost::system::error_code, std::size_t)> onRead = [&](boost::system::error_code readError,
                                                                           std::size_t n) {
    received.append(chunk, n);
    if (readError) return finish();
    socket.async_read_some(asio::buffer(chunk), onRead);
  };
  socket.async_connect(tcp::endpoint(asio::ip::make_address(host), port), [&](boost::system::error_code ec) {
    if (ec) return finish();
    asio::async_write(socket, asio::buffer(bytes), [&](boost::system::error_code writeError, std::size_t) {
      if (writeError) return finish();
      socket.async_read_some(asio::buffer(chunk), onRead);
    });
  });
  // Returns once neither socket nor timer has work left, so the handlers' references to these
  // locals stay valid throughout.
  io.run();
  return splitReply(received);
}

std::string formPost(const std::string& path, std::uint16_t port, const std::string& extraHeaders,
                     const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace engine::testing
