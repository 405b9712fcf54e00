#pragma once
// The engine's HTTP/HTTPS client: one request, followed through its redirects, within one
// deadline for the whole exchange. TLS verifies the certificate chain against the system's
// CAs and the host name; each hop uses a new connection made by the dialer.
#include "Dialer.h"
#include "HttpMessage.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace engine::client {

struct HttpClientOptions {
  std::chrono::steady_clock::duration timeout = std::chrono::seconds(15);
  int maxRedirects = 5;
  std::size_t maxBodyBytes = 8 * 1024 * 1024;
  // Off: the answer is the status line and the headers; the connection closes without the
  // body, however long it is or however slowly it comes.
  bool readBody = true;
  std::vector<std::string> extraCaPem;  // trusted besides the system's CAs (test servers)
  std::string userAgent = "quenby-engine";
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {}, Dialer dialer = directDialer());

  // The returned awaitable refers to this client: keep it alive until the call ends.
  boost::asio::awaitable<HttpResult> send(HttpRequest request) const;
  boost::asio::awaitable<HttpResult> get(std::string url, std::vector<HttpHeader> headers = {}) const;
  boost::asio::awaitable<HttpResult> postForm(std::string url, FormFields fields,
                                              std::vector<HttpHeader> headers = {}) const;

 private:
  HttpClientOptions options_;
  Dialer dialer_;
  std::shared_ptr<boost::asio::ssl::context> tls_;
};

}  // namespace engine::client
