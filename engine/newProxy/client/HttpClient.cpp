/*
 * Sends HTTP requests and follows redirects until a final response, an error or the redirect
 * limit. get and postForm only build a request and pass it to send, which runs one exchange per
 * hop with the client's dialer and TLS context. Clients with the same extra CAs share one context
 * from a process-wide cache.
 */
#include "HttpClient.h"

#include "HttpExchange.h"
#include "RedirectPolicy.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/context.hpp>

#include <map>
#include <mutex>

namespace engine::client {

namespace asio = boost::asio;

namespace {

std::shared_ptr<asio::ssl::context> makeTlsContext(const std::vector<std::string>& extraCaPem) {
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
  context->set_default_verify_paths();
  // Extra CAs are added to the system's, not used in their place.
  for (const auto& pem : extraCaPem) context->add_certificate_authority(asio::buffer(pem));
  context->set_verify_mode(asio::ssl::verify_peer);
  return context;
}

// Reading the system's CA bundle costs milliseconds of CPU, and every service call and line
// check makes a client: one context per set of extra CAs serves them all (a configured
// context is safe to share between connections on any thread).
std::shared_ptr<asio::ssl::context> sharedTlsContext(const std::vector<std::string>& extraCaPem) {
  static std::mutex mu;
  static std::map<std::vector<std::string>, std::shared_ptr<asio::ssl::context>> contexts;
  // Held while a context is built, so two threads asking for the same set cannot both build it. If
  // building throws, the entry stays null and the next call tries again.
  std::lock_guard lock(mu);
  auto& context = contexts[extraCaPem];
  if (!context) context = makeTlsContext(extraCaPem);
  return context;
}

}  // namespace

// The context is looked up from the member because the parameter has been moved from, so options_
// has to be declared before tls_.
HttpClient::HttpClient(HttpClientOptions options, Dialer dialer)
    : options_(std::move(options)), dialer_(std::move(dialer)), tls_(sharedTlsContext(options_.extraCaPem)) {}

asio::awaitable<HttpResult> HttpClient::send(HttpRequest request) const {
  // One deadline covers the whole chain: each redirect uses up part of the same timeout.
  const Deadline deadline = std::chrono::steady_clock::now() + options_.timeout;
  for (int redirects = 0;; ++redirects) {
    auto result = co_await exchangeOnce(request, dialer_, *tls_, options_, deadline);
    if (!result.response || !isRedirectStatus(result.response->status)) co_return result;
    // With maxRedirects 2, up to three exchanges run: the redirects answering the first two are
    // followed, and a third ends in the error.
    if (redirects >= options_.maxRedirects) {
      co_return HttpResult{std::nullopt, "stopped after " + std::to_string(options_.maxRedirects) + " redirects"};
    }
    // A redirect without a Location is passed on as an empty string, leaving the verdict to
    // followRedirect.
    auto step = followRedirect(request, result.response->status, result.response->header("Location").value_or(""));
    if (!step.next) co_return HttpResult{std::nullopt, step.error};
    request = std::move(*step.next);
  }
}

asio::awaitable<HttpResult> HttpClient::get(std::string url, std::vector<HttpHeader> headers) const {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = std::move(headers);
  co_return co_await send(std::move(request));
}

asio::awaitable<HttpResult> HttpClient::postForm(std::string url, FormFields fields,
                                                 std::vector<HttpHeader> headers) const {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  // Encoded here, once; send receives a finished body.
  request.body = encodeForm(fields);
  request.contentType = "application/x-www-form-urlencoded";
  co_return co_await send(std::move(request));
}

}  // namespace engine::client
