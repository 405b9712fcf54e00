/*
 * Serves HTTP on IPv4 loopback with coroutines. listen binds the port and starts an accept loop on
 * one pool context, which gives each socket to the next context in turn. There serveConnection
 * reads a request, awaits the handler and writes the reply, until an error or a request without
 * keep-alive ends it. The coroutines share one constant handler through a shared_ptr; the pool is
 * only referenced and must outlive the server.
 */
#include "newProxy/LocalApiServer.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "newProxy/Log.h"
#include "newProxy/SpawnLogged.h"

namespace engine {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// Awaited operations return their error beside the result instead of throwing.
constexpr auto kAwaitTuple = asio::as_tuple(asio::use_awaitable);
// Set anew for each read and each write; a kept-alive connection that stays idle this long ends
// too.
constexpr std::chrono::seconds kRequestDeadline{20};
// A larger body makes the read fail, which ends the connection without a reply.
constexpr std::size_t kBodyLimit = 1024 * 1024;

http::response<http::string_body> toResponse(const ApiReply& reply, const ApiRequest& request) {
  http::response<http::string_body> response{static_cast<http::status>(reply.status), request.version()};
  response.set(http::field::content_type, reply.contentType);
  response.body() = reply.body;
  response.keep_alive(request.keep_alive());
  // Derives Content-Length from the body, so the body must be set first.
  response.prepare_payload();
  return response;
}

asio::awaitable<void> serveConnection(tcp::socket socket, std::shared_ptr<const ApiHandler> handler) {
  boost::system::error_code ec;
  // Asked before the socket moves into the stream; if the client is already gone, peer is empty.
  const auto peerEndpoint = socket.remote_endpoint(ec);
  const std::string peer = ec ? std::string() : peerEndpoint.address().to_string();
  beast::tcp_stream stream(std::move(socket));
  // Outlives one request, because a read may already have taken bytes of the next.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    stream.expires_after(kRequestDeadline);
    auto [readError, readCount] = co_await http::async_read(stream, buffer, parser, kAwaitTuple);
    (void)readCount;
    if (readError) break;
    const ApiRequest request = parser.release();
    ApiReply reply;
    try {
      reply = co_await (*handler)(request, peer);
    } catch (const std::exception& e) {
      logLine(std::string("api handler: ") + e.what());
      reply = ApiReply{500, "text/plain; charset=utf-8", "Internal Server Error"};
    }
    auto response = toResponse(reply, request);
    stream.expires_after(kRequestDeadline);
    auto [writeError, writeCount] = co_await http::async_write(stream, response, kAwaitTuple);
    (void)writeCount;
    if (writeError || !response.keep_alive()) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
}

asio::awaitable<void> acceptLoop(tcp::acceptor acceptor, IoPool& pool, std::shared_ptr<const ApiHandler> handler) {
  for (;;) {
    auto& target = pool.next();
    // The new socket belongs to the target context from the start, while the acceptor stays on its
    // own.
    auto [ec, socket] = co_await acceptor.async_accept(target, kAwaitTuple);
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) continue;
    // Taken before the call, since an argument evaluated earlier could already have moved the
    // socket away.
    const auto executor = socket.get_executor();
    spawnLogged(executor, serveConnection(std::move(socket), handler), "api connection");
  }
}

asio::awaitable<ApiReply> answerNotFound(const ApiRequest&, const std::string&) { co_return notFoundReply(); }

}  // namespace

ApiReply notFoundReply() { return ApiReply{404, "text/plain; charset=utf-8", "404 page not found"}; }

// Calling an empty std::function would throw, so an empty handler is replaced by the 404 answer.
LocalApiServer::LocalApiServer(IoPool& pool, ApiHandler handler)
    : pool_(pool), handler_(std::make_shared<const ApiHandler>(handler ? std::move(handler) : ApiHandler(answerNotFound))) {}

std::string LocalApiServer::listen(int port) {
  // Checked before the cast below, which would turn 65536 into 0, a request for any free port.
  if (port < 1 || port > 65535) return "invalid port " + std::to_string(port);
  auto& context = pool_.next();
  tcp::acceptor acceptor(context);
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return ec.message();
  spawnLogged(context.get_executor(), acceptLoop(std::move(acceptor), pool_, handler_), "api listener");
  return {};
}

}  // namespace engine
