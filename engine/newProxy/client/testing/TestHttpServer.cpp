/*
 * Accepts connections on one background thread and serves a single request on each, over plain TCP
 * or TLS. A request is read, recorded and then matched by path, which leads to a handler's reply,
 * a 404 or a deliberate silence. The test thread registers paths before start() and may read the
 * records at any time, because a mutex guards them. The path tables have no such lock, so they
 * must not change once the thread runs.
 */
#include "TestHttpServer.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>

namespace engine::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

// Errors come back as values instead of exceptions, so a client that hangs up or fails the
// handshake just ends its own coroutine.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

template <class Stream>
asio::awaitable<std::optional<TestHttpServer::Request>> readRequest(Stream& stream) {
  beast::flat_buffer buffer;
  TestHttpServer::Request request;
  auto [error, n] = co_await http::async_read(stream, buffer, request, kTuple);
  if (error) co_return std::nullopt;
  co_return request;
}

// The wait lasts an hour, not forever; stopping the io_context abandons it earlier.
asio::awaitable<void> waitForever() {
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::hours(1));
  co_await timer.async_wait(kTuple);
}

}  // namespace

class TestHttpServer::Connection {
 public:
  template <class Stream>
  static asio::awaitable<void> serve(TestHttpServer& server, Stream& stream, std::string serverName) {
    boost::system::error_code ec;
    // Passing ec keeps a client that has already gone from raising an exception here; peer is then
    // the unspecified address.
    const auto peer = beast::get_lowest_layer(stream).socket().remote_endpoint(ec).address().to_string();
    auto request = co_await readRequest(stream);
    if (!request) co_return;
    server.record(*request, serverName);
    auto response = server.answer(*request, peer);
    // Waiting inside this frame keeps the stream open, so the client sees silence and not a closed
    // connection.
    if (!response) {
      co_await waitForever();
      co_return;
    }
    // Only one request is read per connection, so the reply announces the close. prepare_payload
    // then sets the length header from the body and must run after the body is final.
    response->keep_alive(false);
    response->prepare_payload();
    co_await http::async_write(stream, *response, kTuple);
  }

  static asio::awaitable<void> run(TestHttpServer& server, tcp::socket socket) {
    if (!server.tls_) {
      beast::tcp_stream stream(std::move(socket));
      co_await serve(server, stream, {});
      co_return;
    }
    beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *server.tls_);
    auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::server, kTuple);
    if (error) co_return;
    // The name is known only after the handshake. It is null when the client sent no SNI, and a
    // std::string must not be built from null.
    const char* name = SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name);
    co_await serve(server, stream, name ? name : "");
  }

  static asio::awaitable<void> accept(TestHttpServer& server) {
    for (;;) {
      auto [error, socket] = co_await server.acceptor_.async_accept(kTuple);
      if (error) co_return;
      // Each connection gets a coroutine of its own, so one that hangs does not hold up the next
      // accept.
      asio::co_spawn(server.io_, run(server, std::move(socket)), asio::detached);
    }
  }
};

// The acceptor binds and listens right here and throws if it cannot. Clients may thus connect
// before start() and wait in the backlog.
TestHttpServer::TestHttpServer(std::optional<TestCertificate> certificate, const std::string& address,
                               std::uint16_t port)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address(address), port)), address_(address) {
  // With port 0 the system picks the port, so the real number has to be read back.
  port_ = acceptor_.local_endpoint().port();
  if (certificate) {
    tls_ = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    tls_->use_certificate_chain(asio::buffer(certificate->certificatePem));
    tls_->use_private_key(asio::buffer(certificate->privateKeyPem), asio::ssl::context::pem);
  }
}

// Stopping makes run() return even while requests hang. The join must come before the members go,
// since the thread uses them; it is skipped if start() was never called.
TestHttpServer::~TestHttpServer() {
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

void TestHttpServer::on(const std::string& path, Handler handler) {
  // Wrapped to ignore the peer, so the map holds one handler type. Registering a path again
  // replaces its handler.
  handlers_[path] = [handler = std::move(handler)](const Request& request, const std::string&) {
    return handler(request);
  };
}

void TestHttpServer::on(const std::string& path, PeerHandler handler) { handlers_[path] = std::move(handler); }

void TestHttpServer::hangOn(const std::string& path) { hanging_.push_back(path); }

void TestHttpServer::start() {
  asio::co_spawn(io_, Connection::accept(*this), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

std::string TestHttpServer::baseUrl(const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> TestHttpServer::serverNames() const {
  std::lock_guard lock(mutex_);
  return serverNames_;
}

TestHttpServer::Response TestHttpServer::reply(unsigned status, std::string body,
                                               std::vector<std::pair<std::string, std::string>> headers) {
  // 11 is Beast's notation for HTTP/1.1.
  Response response{static_cast<http::status>(status), 11};
  for (auto& [name, value] : headers) response.set(name, value);
  response.body() = std::move(body);
  return response;
}

// Called before the answer is sent, so a client that has its reply can already find its request in
// requests(). Connections without SNI add no server name.
void TestHttpServer::record(const Request& request, const std::string& serverName) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (!serverName.empty()) serverNames_.push_back(serverName);
}

std::optional<TestHttpServer::Response> TestHttpServer::answer(const Request& request, const std::string& peer) const {
  std::string path(request.target());
  // "/a?x=1" is looked up as "/a"; without a '?' the whole target is kept.
  path = path.substr(0, path.find('?'));
  // Hanging paths are tested first, so they win over a handler on the same path.
  if (std::find(hanging_.begin(), hanging_.end(), path) != hanging_.end()) return std::nullopt;
  auto it = handlers_.find(path);
  if (it == handlers_.end()) return reply(404, "not found");
  return it->second(request, peer);
}

}  // namespace engine::testing
