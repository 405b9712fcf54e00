/*
 * Answers a client in the exit's place: it finds out whether the connection opens with TLS, HTTP
 * or something else, and sends HTTP requests a page describing the line of the login. Control runs
 * from serveAsProbeHost into answer, which either wraps the socket in a TLS stream or reads it
 * plainly; both ways end in the same answerHttp template. Bytes already read travel along as a
 * pending string, since they can no longer be read from the socket. One time limit covers the
 * whole exchange. The TLS context is made beforehand by makeProbeTls and shared between
 * connections.
 */
#include "ProbeStandIn.h"

#include "StandInCertificates.h"

#include "newProxy/client/LineCheck.h"
#include "utils/Deadline.h"
#include "utils/Protocol.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using engine::kNoThrow;
constexpr std::size_t kHeadLimit = 16 * 1024;
// A line check closes at once; a client that keeps a connection open is let go after this.
constexpr std::chrono::seconds kIdleLimit{20};
// The first byte of a TLS record that carries a handshake message (RFC 8446, 5.1).
constexpr unsigned char kTlsHandshakeRecord = 0x16;

std::string lowerCase(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The value of the request's Host header, without a port.
std::string hostHeader(const std::string& head) {
  const std::string lower = lowerCase(head);
  // The search runs on the lower-case copy, but the offsets are used on head itself, which works
  // because both have the same length. For "GET / HTTP/1.1\r\nHost: a.test:80\r\n" start is 14,
  // the value begins 7 bytes later at 21 and ends at 31, giving " a.test:80", which the last two
  // steps trim to "a.test".
  const auto start = lower.find("\r\nhost:");
  if (start == std::string::npos) return {};
  // The second find starts past the line break that belongs to the match, or it would find that
  // one again. If the head was cut before the line ended, the length stays huge and substr takes
  // the rest.
  auto value = head.substr(start + 7, head.find("\r\n", start + 2) - start - 7);
  value.erase(0, value.find_first_not_of(' '));
  return value.substr(0, value.find(':'));
}

// Reads until the head of an HTTP request is complete, the client stops, or the limit.
template <class Stream>
asio::awaitable<std::string> readHead(Stream& client, std::string bytes) {
  char chunk[4096];
  // The limit is tested before each read, so the result can pass it by up to 4095 bytes: 16383 +
  // 4096 = 20479.
  while (bytes.find("\r\n\r\n") == std::string::npos && bytes.size() < kHeadLimit) {
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) break;
    bytes.append(chunk, got);
  }
  co_return bytes;
}

// Comes back only on a read error, end of stream included; for a silent client it is the time
// limit in serveAsProbeHost that ends the wait.
template <class Stream>
asio::awaitable<void> drainUntilClosed(Stream& client) {
  char chunk[4096];
  for (;;) {
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) co_return;
  }
}

// The page for an HTTP request whose first bytes are pending; anything else is drained.
template <class Stream>
asio::awaitable<bool> answerHttp(Stream& client, std::string pending, const std::string& host,
                                 const std::optional<ExitLogin>& login) {
  // The drain ends when the stream can no longer be read, so false tells the caller that there is
  // no reply to finish with a shutdown.
  if (!engine::sps::IsHTTP(pending)) {
    co_await drainUntilClosed(client);
    co_return false;
  }
  // The head may still be incomplete here, after a read error or at the limit; the page is sent
  // all the same.
  const std::string head = co_await readHead(client, std::move(pending));
  // A direct connection names its host only in its request.
  const std::string body = probePage(host.empty() ? hostHeader(head) : host, login);
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // The buffer only points at response, which therefore has to stay alive in this coroutine until
  // the write is done.
  auto [ec, written] = co_await asio::async_write(client, asio::buffer(response), kNoThrow);
  co_return !ec;
}

// An error, including a close by the client, gives an empty string, and callers take empty as the
// sign to stop.
template <class Stream>
asio::awaitable<std::string> firstBytes(Stream& client) {
  char chunk[4096];
  auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
  if (ec) co_return std::string();
  co_return std::string(chunk, got);
}

// Looks at the first byte without taking it, so a TLS stream can read the hello itself.
asio::awaitable<bool> startsWithTls(tcp::socket& client) {
  // Waiting for readability keeps the synchronous receive below from holding up the thread. A
  // closed connection also counts as readable; the peek then yields no byte and the result is
  // false.
  auto [waitError] = co_await client.async_wait(tcp::socket::wait_read, kNoThrow);
  if (waitError) co_return false;
  unsigned char first = 0;
  boost::system::error_code ec;
  const std::size_t got = client.receive(asio::buffer(&first, 1), tcp::socket::message_peek, ec);
  co_return !ec && got == 1 && first == kTlsHandshakeRecord;
}

asio::awaitable<void> answerOverTls(tcp::socket client, const std::string& host, const std::optional<ExitLogin>& login,
                                    asio::ssl::context& tls) {
  asio::ssl::stream<tcp::socket> stream(std::move(client), tls);
  auto [handshakeError] = co_await stream.async_handshake(asio::ssl::stream_base::server, kNoThrow);
  if (handshakeError) co_return;
  // The handshake has consumed the hello, so these are the first decrypted bytes, and they decide
  // between a page and the drain just as on a plain connection.
  std::string pending = co_await firstBytes(stream);
  if (pending.empty()) co_return;
  if (co_await answerHttp(stream, std::move(pending), host, login)) {
    // Sends the TLS closing message so the client can tell a finished page from a cut connection;
    // how it turns out no longer matters.
    co_await stream.async_shutdown(kNoThrow);
  }
}

asio::awaitable<void> answer(tcp::socket client, std::string pending, const std::string& host,
                             const std::optional<ExitLogin>& login, std::shared_ptr<asio::ssl::context> tls) {
  // Bytes in pending have already left the socket, where a TLS stream could not read them, so TLS
  // is tried only when pending is empty. A null context skips the peek.
  if (pending.empty() && tls && co_await startsWithTls(client)) {
    // The client is moved away here, hence the return right after. The tls parameter keeps the
    // context alive for as long as the callee uses the reference.
    co_await answerOverTls(std::move(client), host, login, *tls);
    co_return;
  }
  if (pending.empty()) pending = co_await firstBytes(client);
  if (pending.empty()) co_return;
  if (co_await answerHttp(client, std::move(pending), host, login)) {
    boost::system::error_code ignored;
    // Ends only the sending side, after the full response went out; an error means the connection
    // is gone already and changes nothing.
    client.shutdown(tcp::socket::shutdown_send, ignored);
  }
}

}  // namespace

bool isProbeHost(const std::string& host, const std::vector<std::string>& probeHosts) {
  const std::string lower = lowerCase(host);
  return std::any_of(probeHosts.begin(), probeHosts.end(),
                     [&lower](const std::string& name) { return lowerCase(name) == lower; });
}

std::vector<std::string> probeHostsFromEnvironment() { return {engine::LineCheckSettings::fromEnvironment().probeHost}; }

std::string lineDescription(const std::optional<ExitLogin>& login) {
  if (!login) return "this machine directly";
  if (!login->parsed) return "an unknown line";
  const auto& name = *login->parsed;
  const std::string ip = name.field("Ip");
  // A name of kind Isp is what remains after these two tests and gets the longer text with its
  // place.
  if (name.kind == ExitLineKind::Static) return "static IP " + ip;
  if (name.kind == ExitLineKind::Direct) return "static IP " + ip + " by direct connection";
  return "line " + name.field("Sn") + " (" + name.field("City") + ", " + name.field("Country") + "), exit IP " + ip;
}

std::string probePage(const std::string& host, const std::optional<ExitLogin>& login) {
  return "The sandbox exit answered for " + host + ": reached through " + lineDescription(login) + ".\n";
}

std::optional<ProbeTls> makeProbeTls(const std::vector<std::string>& probeHosts, std::string& error) {
  auto authority = StandInAuthority::generate(error);
  if (!authority) return std::nullopt;
  std::string names;
  // Builds the alternative-name list in OpenSSL's form: hosts a.test and b.test give
  // "DNS:a.test,DNS:b.test". With no hosts the next line supplies a name, so the list is never
  // empty.
  for (const auto& host : probeHosts) names += (names.empty() ? "DNS:" : ",DNS:") + host;
  if (names.empty()) names = "DNS:localhost";
  auto issued = authority->issue(names, error);
  if (!issued) return std::nullopt;
  auto server = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  boost::system::error_code ec;
  // The certificate goes in first, so that OpenSSL can check the key against it. The key is loaded
  // only while ec is clear, which keeps the first failure for the message.
  server->use_certificate_chain(asio::buffer(issued->certificatePem), ec);
  if (!ec) server->use_private_key(asio::buffer(issued->privateKeyPem), asio::ssl::context::pem, ec);
  if (ec) {
    error = "probe host certificate: " + ec.message();
    return std::nullopt;
  }
  return ProbeTls{authority->certificatePem(), std::move(server)};
}

asio::awaitable<void> serveAsProbeHost(tcp::socket client, std::string pending, std::string host,
                                       std::optional<ExitLogin> login, std::shared_ptr<asio::ssl::context> tls) {
  using namespace asio::experimental::awaitable_operators;
  // Whichever side finishes first cancels the other. The limit starts with the connection and
  // reads do not renew it, so a client that keeps sending is let go as well. host and login are
  // parameters held in this frame, which keeps the references given to answer valid until then.
  co_await (answer(std::move(client), std::move(pending), host, login, std::move(tls)) ||
            engine::sps::expireAfter(kIdleLimit));
}

}  // namespace sandbox
