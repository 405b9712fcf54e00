#pragma once
// A loopback HTTP or HTTPS server for tests: fixed replies per path, paths that never answer,
// and a record of what it was asked. Runs on a thread of its own until destroyed.
#include "TestCertificate.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace engine::testing {

class TestHttpServer {
 public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  using Handler = std::function<Response(const Request&)>;
  // Also told the client's address: one path can answer direct and proxied clients apart.
  using PeerHandler = std::function<Response(const Request&, const std::string& peer)>;

  // address and port: where to listen (port 0 picks a free one).
  explicit TestHttpServer(std::optional<TestCertificate> certificate = std::nullopt,
                          const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Register before start(). Any other path answers 404.
  void on(const std::string& path, Handler handler);
  void on(const std::string& path, PeerHandler handler);
  void hangOn(const std::string& path);
  void start();

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https, or another host name for the same listener).
  std::string baseUrl(const std::string& host) const;
  std::string baseUrl() const { return baseUrl(address_); }
  std::vector<Request> requests() const;
  std::vector<std::string> serverNames() const;  // SNI names the TLS clients sent

  static Response reply(unsigned status, std::string body = {},
                        std::vector<std::pair<std::string, std::string>> headers = {});

 private:
  class Connection;
  void record(const Request& request, const std::string& serverName);
  std::optional<Response> answer(const Request& request, const std::string& peer) const;  // nullopt: never answer

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<boost::asio::ssl::context> tls_;
  std::map<std::string, PeerHandler> handlers_;
  std::string address_;
  std::vector<std::string> hanging_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<std::string> serverNames_;
  std::thread thread_;
};

}  // namespace engine::testing
