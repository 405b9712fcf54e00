/*
 * Carries out one request on one fresh connection and turns the outcome into an HttpResult;
 * redirects are left to the caller. exchangeOnce splits the URL into a HopAddress, has the dialer
 * open the socket, builds the message and runs writeAndRead on the plain stream or, after a
 * verified handshake, on the TLS stream. The deadline is an absolute time point shared by the dial
 * and the stream, so time spent in one step is gone for the next. Failures come back as text that
 * starts with the step's name or, for the dial, as the dialer's own text.
 */
#include "HttpExchange.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace engine::client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace urls = boost::urls;

namespace {

// In bytes, 65536; a longer reply header ends the read with an error instead of growing the
// buffer.
constexpr std::size_t kHeaderLimit = 64 * 1024;

struct HopAddress {
  bool tls = false;
  std::string host;       // without brackets, for dialing and certificate checks
  std::string hostField;  // the Host header
  std::uint16_t port = 0;
  std::string target;
};

// Yields nullopt for whatever cannot be dialed: a relative address, one with a fragment, another
// scheme or an empty host.
std::optional<HopAddress> parseHopAddress(const std::string& url) {
  auto parsed = urls::parse_absolute_uri(url);
  if (!parsed) return std::nullopt;
  HopAddress hop;
  if (parsed->scheme() == "https") {
    hop.tls = true;
  } else if (parsed->scheme() != "http") {
    return std::nullopt;
  }
  hop.host = parsed->host_address();
  if (hop.host.empty()) return std::nullopt;
  const std::uint16_t defaultPort = hop.tls ? 443 : 80;
  if (parsed->has_port()) {
    if (parsed->port_number() == 0) return std::nullopt;
    hop.port = parsed->port_number();
  } else {
    hop.port = defaultPort;
  }
  hop.hostField = std::string(parsed->encoded_host_and_port());
  hop.target = std::string(parsed->encoded_target());
  if (hop.target.empty()) hop.target = "/";
  return hop;
}

http::request<http::string_body> buildRequest(const HttpRequest& request, const HopAddress& hop,
                                              const HttpClientOptions& options) {
  http::request<http::string_body> out;
  out.method_string(request.method);
  out.target(hop.target);
  out.version(11);
  out.set(http::field::host, hop.hostField);
  out.set(http::field::user_agent, options.userAgent);
  out.set(http::field::connection, "close");
  // set() replaces a field of the same name, so a caller's header overrides the three defaults
  // above, and of two caller headers with one name the later remains. Content-Type comes
  // afterwards and wins over both.
  for (const auto& header : request.headers) out.set(header.name, header.value);
  if (!request.contentType.empty()) {
    out.set(http::field::content_type, request.contentType);
    out.body() = request.body;
    // Derives Content-Length from the body, so it has to run after the body is assigned.
    out.prepare_payload();
  }
  return out;
}

HttpResponse toResponse(http::response<http::string_body>&& reply, const std::string& url) {
  HttpResponse response;
  response.status = reply.result_int();
  response.reason = std::string(reply.reason());
  for (const auto& field : reply) {
    response.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  }
  response.body = std::move(reply.body());
  response.url = url;
  return response;
}

// Gives a passed stream deadline one fixed wording, which the tests look for; other errors keep
// the library's own message.
std::string describe(const char* step, const boost::system::error_code& error) {
  if (error == beast::error::timeout) return std::string(step) + ": i/o timeout";
  return std::string(step) + ": " + error.message();
}

// A template so that the plain and the TLS stream share one path. It sets no time limit of its own
// and relies on the expiry that exchangeOnce put on the stream.
template <class Stream>
asio::awaitable<HttpResult> writeAndRead(Stream& stream, http::request<http::string_body>& request,
                                         const HttpClientOptions& options, const std::string& url) {
  auto [writeError, written] = co_await http::async_write(stream, request, kNoThrow);
  if (writeError) co_return HttpResult{std::nullopt, describe("write", writeError)};
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.header_limit(kHeaderLimit);
  // A body that is not read is not limited either: its announced length alone must not fail.
  if (options.readBody) parser.body_limit(options.maxBodyBytes);
  else parser.body_limit(boost::none);
  boost::system::error_code readError;
  if (options.readBody) {
    auto [error, read] = co_await http::async_read(stream, buffer, parser, kNoThrow);
    readError = error;
  } else {
    // Stops after the header, so the released message has an empty body even when the server
    // announced one.
    auto [error, read] = co_await http::async_read_header(stream, buffer, parser, kNoThrow);
    readError = error;
  }
  if (readError) co_return HttpResult{std::nullopt, describe("read", readError)};
  co_return HttpResult{toResponse(parser.release(), url), {}};
}

bool isIpAddress(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// The certificate must name the host we asked for; SNI only carries names, never addresses.
bool requirePeerName(SSL* ssl, const std::string& host) {
  // An address is matched against the certificate's IP entries, a name against its DNS entries.
  // Either setting must be in place before the handshake, which is when it is used.
  if (isIpAddress(host)) return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  return SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
}

}  // namespace

asio::awaitable<HttpResult> exchangeOnce(const HttpRequest& request, const Dialer& dialer, asio::ssl::context& tls,
                                         const HttpClientOptions& options, Deadline deadline) {
  auto hop = parseHopAddress(request.url);
  if (!hop) co_return HttpResult{std::nullopt, "unsupported or malformed address: " + request.url};

  auto dial = co_await dialer(hop->host, hop->port, deadline);
  if (!dial.socket) co_return HttpResult{std::nullopt, dial.error};

  auto message = buildRequest(request, *hop, options);
  beast::tcp_stream stream(std::move(*dial.socket));
  // Set once, before the stream moves into the TLS layer, and kept through that move: handshake,
  // write and read all run against this same time point.
  stream.expires_at(deadline);
  if (!hop->tls) co_return co_await writeAndRead(stream, message, options, request.url);

  beast::ssl_stream<beast::tcp_stream> secure(std::move(stream), tls);
  if (!requirePeerName(secure.native_handle(), hop->host)) {
    co_return HttpResult{std::nullopt, "tls: cannot set the expected peer name"};
  }
  auto [handshakeError] = co_await secure.async_handshake(asio::ssl::stream_base::client, kNoThrow);
  // Returning here keeps the request, with its headers and body, from being sent to a peer that
  // failed verification.
  if (handshakeError) co_return HttpResult{std::nullopt, describe("tls handshake", handshakeError)};
  co_return co_await writeAndRead(secure, message, options, request.url);
}

}  // namespace engine::client
