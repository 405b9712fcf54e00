/*
 * Decides whether a status is a redirect and derives the next request from the current one.
 * followRedirect resolves the Location against the current URL, adapts method and body to the
 * status, and compares the two origins to decide on the headers.
 */
#include "RedirectPolicy.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace engine::client {

namespace urls = boost::urls;

namespace {

std::string defaultPort(std::string_view scheme) { return scheme == "https" ? "443" : "80"; }

bool keepsMethod(unsigned status) { return status == 307 || status == 308; }

}  // namespace

bool isRedirectStatus(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string originOf(const std::string& url) {
  auto parsed = urls::parse_absolute_uri(url);
  if (!parsed) return {};
  std::string scheme(parsed->scheme());
  std::string port = parsed->has_port() ? std::string(parsed->port()) : defaultPort(scheme);
  return scheme + "://" + std::string(parsed->encoded_host()) + ":" + port;
}

RedirectStep followRedirect(const HttpRequest& current, unsigned status, const std::string& location) {
  if (location.empty()) return {std::nullopt, "redirect " + std::to_string(status) + " without Location"};
  auto base = urls::parse_absolute_uri(current.url);
  auto reference = urls::parse_uri_reference(location);
  if (!base || !reference) return {std::nullopt, "redirect to a malformed address"};
  urls::url resolved;
  if (auto r = urls::resolve(*base, *reference, resolved); !r) return {std::nullopt, "redirect to a malformed address"};
  // Needed beyond tidiness: parse_absolute_uri accepts no fragment, so originOf and the next hop
  // would both fail on the address.
  resolved.remove_fragment();
  if (resolved.scheme() != "http" && resolved.scheme() != "https") {
    return {std::nullopt, "redirect to an unsupported scheme"};
  }

  HttpRequest next = current;
  next.url = std::string(resolved.buffer());
  if (!keepsMethod(status) && current.method != "HEAD") {
    next.method = "GET";
    next.body.clear();
    next.contentType.clear();
  }
  if (originOf(next.url) != originOf(current.url)) next.headers.clear();
  return {std::move(next), {}};
}

}  // namespace engine::client
