/*
 * Checks the address, sends the form through an HttpClient and turns the outcome into a body or an
 * error. Nothing is sent when the address is refused, and that refusal comes back as an ordinary
 * error in PostResult.
 */
#include "newProxy/service/HttpPost.h"

#include <boost/asio/ip/address.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>
#include <cctype>

#include "newProxy/client/HttpClient.h"

namespace engine::service {

namespace asio = boost::asio;

namespace {

bool isLoopbackHostName(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host == "localhost") return true;
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  return !ec && address.is_loopback();
}

client::FormFields formFields(const PostForm& form) {
  return client::FormFields(form.begin(), form.end());
}

}  // namespace

bool isAllowedServiceUrl(const std::string& url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed || parsed->host_address().empty()) return false;
  if (parsed->scheme() == "https") return true;
  return parsed->scheme() == "http" && isLoopbackHostName(parsed->host_address());
}

asio::awaitable<PostResult> HttpPost(std::string url, PostForm form, std::string userName, ServiceOptions options) {
  if (!isAllowedServiceUrl(url)) co_return PostResult{std::nullopt, "service address must be https: " + url};
  client::HttpClientOptions clientOptions;
  clientOptions.timeout = options.timeout;
  clientOptions.extraCaPem = std::move(options.extraCaPem);
  clientOptions.userAgent = "quenbymac";
  // The client is a local of the coroutine, so it lives until the awaited exchange ends.
  const client::HttpClient http(std::move(clientOptions));
  const std::vector<client::HttpHeader> headers = {
      {"platform", "mac"}, {"channel", "normal"}, {"username", std::move(userName)}};
  auto result = co_await http.postForm(std::move(url), formFields(form), headers);
  if (!result.response) co_return PostResult{std::nullopt, std::move(result.error)};
  co_return PostResult{std::move(result.response->body), {}};
}

}  // namespace engine::service
