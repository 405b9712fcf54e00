#include "ApiServerShared.h"

#include "newProxy/AcceptLoop.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <cstdio>
#include <ctime>

namespace engine::api {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {


struct Peer {
  asio::ip::address address;
  std::uint16_t localPort = 0;
};

Peer describePeer(const tcp::socket& socket) {
  boost::system::error_code ec;
  return Peer{peerAddress(socket).value_or(asio::ip::address()), socket.local_endpoint(ec).port()};
}

// A reply for a request that could not be read, or nothing when the peer simply went away.
std::optional<ApiReply> replyForReadError(const boost::system::error_code& error) {
  if (error == http::error::body_limit) return ApiReply{413, "text/plain", "Request Entity Too Large"};
  if (error == http::error::header_limit) return ApiReply{431, "text/plain", "Request Header Fields Too Large"};
  if (error.category() == beast::http::make_error_code(http::error::end_of_stream).category() && error != http::error::end_of_stream &&
      error != http::error::partial_message) {
    return ApiReply{400, "text/plain", "Bad Request"};
  }
  return std::nullopt;
}

http::response<http::string_body> toResponse(const ApiReply& reply, unsigned version, bool keepAlive) {
  http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
  if (!reply.contentType.empty()) response.set(http::field::content_type, reply.contentType);
  for (const auto& [name, value] : reply.fields) response.set(name, value);
  response.body() = reply.body;
  response.keep_alive(keepAlive);
  response.prepare_payload();
  return response;
}

// Reads until the buffer holds a request line (past any blank lines before it) or the head's
// limit, so that the line alone can be held to a deadline of its own.
asio::awaitable<boost::system::error_code> readRequestLine(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                                           std::size_t limit) {
  for (;;) {
    const auto data = buffer.data();
    const std::string_view held(static_cast<const char*>(data.data()), data.size());
    const auto start = held.find_first_not_of("\r\n");
    if (start != std::string_view::npos && held.find('\n', start) != std::string_view::npos) co_return boost::system::error_code();
    if (held.size() >= limit) co_return boost::system::error_code();  // the parser refuses it as too large
    auto [error, read] = co_await stream.async_read_some(buffer.prepare(limit - held.size()), kNoThrow);
    buffer.commit(read);
    if (error) co_return error;
  }
}

asio::awaitable<ApiReply> answer(const ApiServer::Shared& shared, const ApiCall& call) {
  try {
    co_return co_await shared.router->dispatch(call);
  } catch (const std::exception& e) {
    shared.log(std::string("api handler fault: ") + e.what());
  }
  co_return ApiReply{500, "text/plain", "Internal Server Error"};
}

asio::awaitable<bool> writeReply(beast::tcp_stream& stream, const ApiServer::Shared& shared, const ApiReply& reply,
                                 unsigned version, bool keepAlive) {
  auto response = toResponse(reply, version, keepAlive);
  stream.expires_after(shared.limits.writeDeadline);
  auto [error, written] = co_await http::async_write(stream, response, kNoThrow);
  co_return !error;
}

}  // namespace

std::string accessLine(unsigned status, std::chrono::steady_clock::duration took, const std::string& peer,
                       std::string_view method, std::string_view path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d - %H:%M:%S", &local);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3fms",
                std::chrono::duration<double, std::milli>(took).count());
  return std::string("[API] ") + stamp + " | " + std::to_string(status) + " | " + duration + " | " + peer + " | " +
         std::string(method) + " \"" + std::string(path) + "\"";
}

asio::awaitable<void> serveApiConnection(tcp::socket socket, std::shared_ptr<const ApiServer::Shared> shared,
                                         std::optional<CallerAdmission::Ticket> ticket) {
  const Peer peer = describePeer(socket);
  const std::string peerText = peer.address.to_string();
  const auto executor = socket.get_executor();
  beast::tcp_stream stream(std::move(socket));
  const auto member = shared->connections->join(executor, [&stream] { stream.close(); }, std::move(ticket));
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(shared->limits.headerBytes));
    parser.body_limit(shared->limits.bodyBytes);
    member->waiting();
    stream.expires_after(first ? shared->limits.requestLineDeadline : shared->limits.readDeadline);
    auto readError = co_await readRequestLine(stream, buffer, shared->limits.headerBytes);
    if (!readError) {
      stream.expires_after(shared->limits.readDeadline);
      auto [error, read] = co_await http::async_read(stream, buffer, parser, kNoThrow);
      readError = error;
    }
    member->serving();
    const auto started = std::chrono::steady_clock::now();
    if (readError) {
      if (auto reply = replyForReadError(readError); reply && !member->evicted()) {
        shared->log(accessLine(reply->status, {}, peerText, "-", "-"));
        co_await writeReply(stream, *shared, *reply, 11, false);
      }
      break;
    }
    stream.expires_never();  // a handler may wait for a line check; the write has its own deadline
    const HttpApiRequest request = parser.release();
    const ApiCall call{request, peer.address, peer.localPort};
    const ApiReply reply = co_await answer(*shared, call);
    if (shared->applicationCall && shared->applicationCall(call)) member->trust();
    shared->log(accessLine(reply.status, std::chrono::steady_clock::now() - started, peerText,
                           request.method_string(), call.path()));
    // Chosen to make room while this request came in: it is answered, and then the place goes.
    const bool keepAlive = request.keep_alive() && !member->evicted();
    const bool written = co_await writeReply(stream, *shared, reply, request.version(), keepAlive);
    if (!written || !keepAlive) break;
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace engine::api
