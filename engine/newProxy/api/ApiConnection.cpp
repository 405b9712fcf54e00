#include "ApiServerShared.h"

#include "newProxy/AcceptLoop.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/ioctl.h>

#include <variant>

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

ApiReply badRequest() { return ApiReply{400, "text/plain", "Bad Request"}; }

// A reply for a request that could not be read, or nothing when the peer simply went away.
std::optional<ApiReply> replyForReadError(const boost::system::error_code& error) {
  if (error == http::error::body_limit) return ApiReply{413, "text/plain", "Request Entity Too Large"};
  if (error == http::error::header_limit) return ApiReply{431, "text/plain", "Request Header Fields Too Large"};
  if (error.category() == beast::http::make_error_code(http::error::end_of_stream).category() && error != http::error::end_of_stream &&
      error != http::error::partial_message) {
    return badRequest();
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

std::string_view heldIn(const beast::flat_buffer& buffer) {
  const auto data = buffer.data();
  return {static_cast<const char*>(data.data()), data.size()};
}

// Before a read of a request, tells the register whether what is read next is here already: in
// the buffer (inHand) or waiting in the socket. Such a connection is not taken for one whose
// caller holds back its request.
void noteRead(ApiConnections::Member& member, tcp::socket& socket, bool inHand) {
  int waiting = 0;
  if (inHand || (::ioctl(socket.native_handle(), FIONREAD, &waiting) == 0 && waiting > 0)) {
    member.arriving();
  } else {
    member.reading();
  }
}

// Reads until the buffer holds a request line (past any blank lines before it) or the head's
// limit, so that the line alone can be held to a deadline of its own.
asio::awaitable<boost::system::error_code> readRequestLine(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                                           std::size_t limit, ApiConnections::Member& member) {
  for (;;) {
    const std::string_view held = heldIn(buffer);
    const auto start = held.find_first_not_of("\r\n");
    if (start != std::string_view::npos && held.find('\n', start) != std::string_view::npos) co_return boost::system::error_code();
    if (held.size() >= limit) co_return boost::system::error_code();  // the parser refuses it as too large
    noteRead(member, stream.socket(), false);
    auto [error, read] = co_await stream.async_read_some(buffer.prepare(limit - held.size()), kNoThrow);
    buffer.commit(read);
    if (error) co_return error;
  }
}

// Only "chunked" frames a request body besides Content-Length, and only in HTTP/1.1. Any other
// coding, or a list of them, leaves the body's end unknown: what follows the head could be read
// as another request. HTTP/1.0 has no transfer codings, so one named there is faulty framing
// whatever it says (RFC 9112, section 6.1).
bool framedByTransferEncoding(const http::request_parser<http::string_body>& parser) {
  const auto& head = parser.get();
  const auto [first, last] = head.equal_range(http::field::transfer_encoding);
  if (first == last) return true;
  return head.version() >= 11 && std::next(first) == last && beast::iequals(first->value(), "chunked");
}

// One request read whole, a reply that refuses what was read, or neither: the peer went away.
struct ReadRequest {
  std::optional<HttpApiRequest> request;
  std::optional<ApiReply> refusal;
};

asio::awaitable<ReadRequest> readRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                         const ApiServerLimits& limits, bool first, ApiConnections::Member& member) {
  http::request_parser<http::string_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
  parser.body_limit(limits.bodyBytes);
  stream.expires_after(first ? limits.requestLineDeadline : limits.readDeadline);
  auto error = co_await readRequestLine(stream, buffer, limits.headerBytes, member);
  if (!error) {
    stream.expires_after(limits.readDeadline);
    noteRead(member, stream.socket(), heldIn(buffer).find("\r\n\r\n") != std::string_view::npos);
    auto [headError, headRead] = co_await http::async_read_header(stream, buffer, parser, kNoThrow);
    error = headError;
  }
  if (!error && !framedByTransferEncoding(parser)) co_return ReadRequest{std::nullopt, badRequest()};
  if (!error && !parser.is_done()) {
    const auto rest = parser.content_length_remaining();
    noteRead(member, stream.socket(), rest && buffer.size() >= *rest);
    auto [bodyError, bodyRead] = co_await http::async_read(stream, buffer, parser, kNoThrow);
    error = bodyError;
  }
  if (error) co_return ReadRequest{std::nullopt, replyForReadError(error)};
  co_return ReadRequest{parser.release(), std::nullopt};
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

// Why a request read whole got no reply of its own.
enum class Unserved {
  queueFull,   // told to come back: too many callers wait for their turn
  madeRoom,    // told to come back: chosen to make room for a newcomer
  callerGone,  // its caller reset the connection before the call was served
};

// A caller that reset the connection after its request is not served, whatever its call: it
// would bind a port or spend the service's time for nobody.
asio::awaitable<std::variant<ApiReply, Unserved>> serveCall(const ApiServer::Shared& shared, const ApiCall& call,
                                                            ApiConnections::Member& member) {
  if (call.callerGone()) co_return Unserved::callerGone;
  if (!member.serve()) co_return Unserved::madeRoom;
  co_return co_await answer(shared, call);
}

// Calls without the token are served in their turn; the application's never wait for one.
asio::awaitable<std::variant<ApiReply, Unserved>> answerInTurn(const ApiServer::Shared& shared, const ApiCall& call,
                                                               bool fromApplication, CallTurns::Wait*& wait,
                                                               ApiConnections::Member& member) {
  if (fromApplication) co_return co_await serveCall(shared, call, member);
  // The eviction may have come before there was a wait to cancel.
  if (member.evicted()) co_return Unserved::madeRoom;
  const auto turn = co_await shared.untrustedTurns->take(wait);
  if (member.evicted()) co_return Unserved::madeRoom;
  if (!turn) co_return Unserved::queueFull;
  co_return co_await serveCall(shared, call, member);
}

// How a connection's requests went: on to the close, or to a 503 before it.
enum class Ending { close, unavailable };

asio::awaitable<Ending> serveRequests(beast::tcp_stream& stream, const ApiServer::Shared& shared,
                                      ApiConnections::Member& member, CallTurns::Wait*& turnWait) {
  const Peer peer = describePeer(stream.socket());
  const std::string peerText = peer.address.to_string();
  const auto unavailable = [&](std::string_view method, std::string_view path,
                               std::chrono::steady_clock::time_point since, Unlogged why) {
    shared.access->unavailable(accessLine(503, std::chrono::steady_clock::now() - since, peerText, method, path), why);
    return Ending::unavailable;
  };
  // Room for one request: the next of a caller's pipelined requests stays in the socket until
  // this one is answered and its reply taken.
  beast::flat_buffer buffer(shared.limits.headerBytes + shared.limits.bodyBytes);
  for (bool first = true;; first = false) {
    ReadRequest read;
    // Chosen to make room before its coroutine ran, there was nothing to cancel.
    if (!member.evicted()) read = co_await readRequest(stream, buffer, shared.limits, first, member);
    const auto started = std::chrono::steady_clock::now();
    // Chosen before a request was whole; one read whole learns it on its way to its turn.
    if (member.evicted() && !read.request) co_return unavailable("-", "-", started, Unlogged::MadeRoom);
    if (!read.request) {
      if (read.refusal) {
        shared.access->otherCaller(accessLine(read.refusal->status, {}, peerText, "-", "-"));
        co_await writeReply(stream, shared, *read.refusal, 11, false);
      }
      co_return Ending::close;
    }
    stream.expires_never();  // a handler may wait for a line check; the write has its own deadline
    const HttpApiRequest& request = *read.request;
    const ApiCall call{request, peer.address, peer.localPort, stream.socket().native_handle()};
    const bool fromApplication = shared.applicationCall && shared.applicationCall(call);
    // Trusted before it waits: the newest waiting would be the first to make room.
    if (fromApplication) member.trust();
    member.waiting();
    const auto answered = co_await answerInTurn(shared, call, fromApplication, turnWait, member);
    if (const auto* unserved = std::get_if<Unserved>(&answered)) {
      if (*unserved == Unserved::callerGone) co_return Ending::close;
      const auto why = *unserved == Unserved::madeRoom ? Unlogged::MadeRoom : Unlogged::ToldUnavailable;
      co_return unavailable(request.method_string(), call.path(), started, why);
    }
    const ApiReply& reply = std::get<ApiReply>(answered);
    const std::string line = accessLine(reply.status, std::chrono::steady_clock::now() - started, peerText,
                                        request.method_string(), call.path());
    if (fromApplication) {
      shared.access->application(line);
    } else {
      shared.access->otherCaller(line);
    }
    member.writing();
    const bool keepAlive = request.keep_alive();
    const bool written = co_await writeReply(stream, shared, reply, request.version(), keepAlive);
    if (!written || !keepAlive) co_return Ending::close;
  }
}

}  // namespace

asio::awaitable<void> serveApiConnection(tcp::socket socket, std::shared_ptr<const ApiServer::Shared> shared,
                                         std::unique_ptr<ApiConnections::Member> joined) {
  beast::tcp_stream stream(std::move(socket));
  CallTurns::Wait* turnWait = nullptr;
  // Held after the stream and the wait that its closing ends, so it lets go of them first.
  auto member = std::move(joined);
  member->closeWith([&stream, &turnWait] {
    // Ends what the connection waits for; the connection then tells its caller and closes.
    stream.cancel();
    if (turnWait != nullptr) turnWait->cancel();
  });
  const Ending ending = co_await serveRequests(stream, *shared, *member, turnWait);
  // The connection's place is given back before a 503's close lingers.
  member.reset();
  if (ending == Ending::unavailable) {
    co_await shared->unavailableClose->tell(stream);
    co_return;
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace engine::api
