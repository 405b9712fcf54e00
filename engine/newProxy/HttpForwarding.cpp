#include "newProxy/HttpForwarding.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <optional>

#include "http/HttpResponseHead.h"
#include "utils/Protocol.h"
#include "utils/AwaitTuple.h"

namespace engine {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Kind = sps::BodyFraming::Kind;

void cancelPending(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.cancel(ignored);
}

// The two halves of one exchange run side by side on the connection's thread: the client may
// wait for "100 Continue" before its body, and a site may answer before it has read all of it.
struct Exchange {
  BufferedConn& client;
  BufferedConn upstream;
  const sps::HTTPRequest& request;
  sps::BodyFraming requestFraming;
  std::chrono::steady_clock::duration writeDeadline;
  std::optional<BodyEnd> requestBody;  // set once the request body is through, or failed
  bool responseComplete = false;
  bool keepAlive = false;
};

asio::awaitable<void> sendRequestBody(Exchange& x) {
  x.requestBody = co_await forwardBody(x.client, x.upstream.socket(), x.requestFraming);
  // A client gone mid-body leaves the site waiting for the rest: nothing will answer.
  if (*x.requestBody == BodyEnd::SourceFailed) cancelPending(x.upstream.socket());
}

// The next response head, or the reason there is none.
asio::awaitable<sps::HttpResponseParse> readResponseHead(BufferedConn& upstream) {
  for (;;) {
    sps::HttpResponseParse parse = sps::parseHttpResponseHead(upstream.buffered(), sps::kHttpHeadLimit);
    if (parse.status != sps::ParseStatus::NeedMore) co_return parse;
    const auto ec = co_await upstream.readBulk();
    if (ec) {
      parse.status = sps::ParseStatus::Invalid;
      parse.error = ec == asio::error::eof ? "the site closed without an answer"
                                           : "reading the site's answer failed: " + ec.message();
      co_return parse;
    }
  }
}

// Interim heads (100 Continue) pass on as they come; the final head gets this hop's
// Connection field, and its body follows as framed.
asio::awaitable<void> sendResponse(Exchange& x) {
  bool answered = false;
  for (;;) {
    const sps::HttpResponseParse parse = co_await readResponseHead(x.upstream);
    if (parse.status != sps::ParseStatus::Complete) {
      if (!answered) co_await x.client.write(sps::badGatewayText(parse.error), x.writeDeadline);
      co_return;
    }
    x.upstream.consume(parse.headLength);
    if (parse.head.isInterim()) {
      const auto ec = co_await x.client.write(sps::forwardedResponseHead(parse.head, false), x.writeDeadline);
      if (ec) co_return;
      answered = true;
      continue;
    }
    const sps::FramingResult framing = sps::responseBodyFraming(parse.head, x.request.Method);
    if (!framing.framing) {
      if (!answered) co_await x.client.write(sps::badGatewayText("the site's answer: " + framing.error), x.writeDeadline);
      co_return;
    }
    x.keepAlive = sps::clientKeepsAlive(x.request) && x.requestBody == BodyEnd::Done &&
                  framing.framing->kind != Kind::UntilClose;
    const auto ec = co_await x.client.write(sps::forwardedResponseHead(parse.head, x.keepAlive), x.writeDeadline);
    if (ec) co_return;
    const BodyEnd end = co_await forwardBody(x.upstream, x.client.socket(), *framing.framing);
    x.responseComplete = end == BodyEnd::Done;
    co_return;
  }
}

asio::awaitable<void> sendResponseThenStopBody(Exchange& x) {
  co_await sendResponse(x);
  // The answer is in (or failed) while the body is still coming: the connection cannot carry
  // another request, so the rest of the body is not waited for.
  if (!x.requestBody) {
    cancelPending(x.client.socket());
    cancelPending(x.upstream.socket());
  }
}

}  // namespace

asio::awaitable<BodyEnd> forwardBody(BufferedConn& from, tcp::socket& to, sps::BodyFraming framing) {
  if (framing.kind == Kind::None) co_return BodyEnd::Done;
  sps::ChunkedBodyScanner chunks;
  std::uint64_t left = framing.length;
  for (;;) {
    const std::string_view held = from.buffered();
    if (!held.empty()) {
      std::size_t take = held.size();
      if (framing.kind == Kind::Length) take = static_cast<std::size_t>(std::min<std::uint64_t>(left, held.size()));
      if (framing.kind == Kind::Chunked) take = chunks.feed(held);
      if (take > 0) {
        auto [writeError, written] = co_await asio::async_write(to, asio::buffer(held.data(), take), kNoThrow);
        (void)written;
        if (writeError) co_return BodyEnd::DestinationFailed;
        from.consume(take);
        if (framing.kind == Kind::Length) left -= take;
      }
      if (framing.kind == Kind::Length && left == 0) co_return BodyEnd::Done;
      if (chunks.finished()) co_return BodyEnd::Done;
      if (chunks.failed()) co_return BodyEnd::SourceFailed;
    }
    const auto readError = co_await from.readBulk();
    if (readError) {
      const bool endsHere = framing.kind == Kind::UntilClose && readError == asio::error::eof;
      co_return endsHere ? BodyEnd::Done : BodyEnd::SourceFailed;
    }
  }
}

asio::awaitable<bool> forwardExchange(BufferedConn& client, sps::Socks5Dial& dial, const sps::HTTPRequest& request,
                                      sps::BodyFraming requestFraming, ProxyContext& context) {
  using namespace asio::experimental::awaitable_operators;
  Exchange x{client, BufferedConn(std::move(*dial.socket), dial.leftover), request, requestFraming,
             context.settings.handshakeDeadline, std::nullopt, false, false};
  const std::string head = sps::forwardedHead(request);
  auto [writeError, written] = co_await asio::async_write(x.upstream.socket(), asio::buffer(head), kNoThrow);
  (void)written;
  if (writeError) {
    co_await client.write(sps::badGatewayText("sending the request failed: " + writeError.message()),
                          x.writeDeadline);
    co_return false;
  }
  co_await (sendRequestBody(x) && sendResponseThenStopBody(x));
  x.upstream.CloseConn();
  co_return x.responseComplete && x.keepAlive && x.requestBody == BodyEnd::Done;
}

}  // namespace engine
