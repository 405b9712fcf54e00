/*
 * Turns each HTTP request on a connection into a record, asks the planner for an answer and
 * carries that answer out. Plain and TLS connections share one request loop, which differs only in
 * the stream it works on. The loop waits out the answer's delay, then its hold, and only then
 * closes, cuts the reply short or writes it whole. Network errors end the loop quietly, and the
 * caller then shuts the stream down.
 */
#include "ApiSession.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <sstream>

#include "FormDecoding.h"

namespace sandbox {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
// Errors come back as the first tuple element instead of being thrown, so a vanished peer is an
// ordinary branch.
constexpr auto kUseTuple = asio::as_tuple(asio::use_awaitable);

constexpr std::chrono::seconds kIoTimeout{30};
constexpr std::uint64_t kBodyLimit = 1024 * 1024;

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Without a "?" find gives npos and the whole target is kept; "/v1/config?a=1" becomes
// "/v1/config".
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

SandboxRecord toRecord(const Request& request, ApiServer server, bool tls) {
  SandboxRecord record;
  record.server = server;
  record.tls = tls;
  record.method = std::string(request.method_string());
  record.target = std::string(request.target());
  record.path = pathOf(record.target);
  for (const auto& field : request) {
    record.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  record.body = request.body();
  record.form = parseForm(record.body);
  record.timeMs = nowMs();
  return record;
}

Response toResponse(const ApiReply& reply, const Request& request) {
  Response response{static_cast<http::status>(reply.status), request.version()};
  response.set(http::field::server, "quenby-sandbox");
  response.set(http::field::content_type, reply.contentType);
  response.body() = reply.body;
  response.keep_alive(request.keep_alive());
  // Sets Content-Length from the body, so it has to follow the body's assignment.
  response.prepare_payload();
  return response;
}

// The head announces the whole body; only its first half follows before the close.
std::string truncatedBytes(const Response& response) {
  std::ostringstream head;
  head << response.base();
  // The head already carries the full Content-Length: for a body of 101 bytes it says 101 and 50
  // bytes follow.
  return head.str() + response.body().substr(0, response.body().size() / 2);
}

// A held answer looks for its release every few milliseconds; the server's stop ends the wait.
asio::awaitable<void> waitUntilReleased(const std::shared_ptr<const std::atomic<bool>>& released) {
  // A null pointer means the answer is not held at all.
  if (!released) co_return;
  asio::steady_timer look(co_await asio::this_coro::executor);
  while (!released->load()) {
    look.expires_after(std::chrono::milliseconds(5));
    auto [error] = co_await look.async_wait(kUseTuple);
    if (error) co_return;
  }
}

template <class Stream>
asio::awaitable<void> serveRequests(Stream& stream, ApiServer server, bool tls, RequestPlanner& planner) {
  // Lives across requests because a read may take in bytes of the next one; the parser below is
  // made anew since it handles a single message.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    beast::get_lowest_layer(stream).expires_after(kIoTimeout);
    auto [readError, readBytes] = co_await http::async_read(stream, buffer, parser, kUseTuple);
    // Covers a closed peer, a timeout and a body above the limit alike: the connection ends
    // without a reply.
    if (readError) co_return;
    const Request& request = parser.get();
    PlannedAnswer answer = planner.plan(toRecord(request, server, tls));
    if (answer.delay.count() > 0) {
      asio::steady_timer timer(co_await asio::this_coro::executor, answer.delay);
      co_await timer.async_wait(kUseTuple);
    }
    co_await waitUntilReleased(answer.heldUntil);
    // Checked after both waits, so a scripted close can be delayed or held like a reply.
    if (answer.kind == PlannedAnswer::Kind::close) co_return;
    Response response = toResponse(answer.reply, request);
    // Starts a fresh limit for the write; the one set before the read has been running through the
    // delay and the hold.
    beast::get_lowest_layer(stream).expires_after(kIoTimeout);
    if (answer.kind == PlannedAnswer::Kind::truncatedReply) {
      co_await asio::async_write(stream, asio::buffer(truncatedBytes(response)), kUseTuple);
      co_return;
    }
    auto [writeError, writeBytes] = co_await http::async_write(stream, response, kUseTuple);
    if (writeError || !response.keep_alive()) co_return;
  }
}

}  // namespace

// The socket is taken by value so that the coroutine owns it; the planner is a reference and must
// outlive the connection.
asio::awaitable<void> servePlain(asio::ip::tcp::socket socket, ApiServer server, RequestPlanner& planner) {
  beast::tcp_stream stream(std::move(socket));
  co_await serveRequests(stream, server, false, planner);
  // The peer may be gone already; there is nobody left to tell.
  boost::system::error_code ignored;
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> serveTls(asio::ip::tcp::socket socket, asio::ssl::context& tls, ApiServer server,
                               RequestPlanner& planner) {
  beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), tls);
  beast::get_lowest_layer(stream).expires_after(kIoTimeout);
  auto [handshakeError] = co_await stream.async_handshake(asio::ssl::stream_base::server, kUseTuple);
  if (handshakeError) co_return;
  co_await serveRequests(stream, server, true, planner);
  // A TLS shutdown waits for the peer's own closing message, so a silent peer is given two seconds
  // here.
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
  co_await stream.async_shutdown(kUseTuple);
}

}  // namespace sandbox
