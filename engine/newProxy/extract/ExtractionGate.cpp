/*
 * Decides whether a call to the extraction endpoints may go on. The gate that extractionGate
 * returns looks at the caller's address first, then for signs of a web page, then at the Host
 * field, and the first check that fails answers forbidden with its own reason; nullopt lets the
 * call through. The Host and Referer checks work on text alone, without a name lookup, so a name
 * that merely resolves to this machine does not count as its own. The list of own addresses is
 * fixed when the gate is built.
 */
#include "newProxy/extract/ExtractionGate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include <boost/beast/core/string.hpp>
#include <boost/url/parse.hpp>

#include "newProxy/api/LocalCallerGate.h"

namespace engine::extract {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

// Bytes only for IPv6: asio's == also compares the scope id, which an interface's link-local
// address may carry and a Host name may lack.
bool sameAddress(const asio::ip::address& a, const asio::ip::address& b) {
  if (a.is_v6() && b.is_v6()) return a.to_v6().to_bytes() == b.to_v6().to_bytes();
  return a == b;
}

// make_address takes no brackets, so they come off first. A name such as "127.0.0.1.nip.io" does
// not parse and is refused.
bool isOwnAddressName(std::string_view name, const std::vector<asio::ip::address>& own) {
  if (boost::beast::iequals(name, "localhost")) return true;
  if (name.starts_with('[') && name.ends_with(']')) name = name.substr(1, name.size() - 2);
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(std::string(name), ec);
  if (ec) return false;
  if (address.is_loopback()) return true;
  return std::any_of(own.begin(), own.end(), [&](const auto& mine) { return sameAddress(mine, address); });
}

// The whole text must be digits, so "9049x" fails. The value stays wider than 16 bits: 74585 is
// not cut down to 9049.
bool portMatches(std::string_view portText, std::uint16_t port) {
  if (portText.empty()) return port == 80;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  return ec == std::errc() && end == portText.data() + portText.size() && value == port;
}

// Gives the first field of that name, empty if absent; the view lives as long as the request.
std::string_view valueOf(const api::HttpApiRequest& request, http::field field) {
  const auto value = request[field];
  return {value.data(), value.size()};
}

// The authority in lower case with its port ("host:80" when none is given).
std::string authorityWithPort(std::string_view authority, std::string_view defaultPort) {
  std::string text(authority);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  // A colon inside the brackets is no port: in "[::1]" the last colon stands before "]", so ":80"
  // is added.
  const auto close = text.rfind(']');
  const auto colon = text.rfind(':');
  const bool hasPort = colon != std::string::npos && (close == std::string::npos || colon > close);
  if (!hasPort) text.append(":").append(defaultPort);
  return text;
}

// A fetch(), form or link of a page on another site; "same-origin" and "none" (typed or
// bookmarked) are the user's own. Every Sec-Fetch-Site and Referer field and every value in
// them counts: one that says another site is enough, wherever it stands.
bool fromAnotherSite(const api::HttpApiRequest& request) {
  // Even an Origin of "null" or of this machine's own address refuses the call.
  if (request.count(http::field::origin) != 0) return true;
  const auto host = valueOf(request, http::field::host);
  const auto [firstReferer, lastReferer] = request.equal_range(http::field::referer);
  for (auto field = firstReferer; field != lastReferer; ++field) {
    if (refererNamesAnotherSite(std::string_view(field->value().data(), field->value().size()), host)) return true;
  }
  const auto [first, last] = request.equal_range("Sec-Fetch-Site");
  for (auto field = first; field != last; ++field) {
    std::string_view values(field->value().data(), field->value().size());
    while (!values.empty()) {
      // Without a further comma the value is the whole rest. "none, cross-site" gives "none", then
      // " cross-site", trimmed below.
      const auto comma = std::min(values.find(','), values.size());
      std::string_view value = values.substr(0, comma);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      if (boost::beast::iequals(value, "cross-site") || boost::beast::iequals(value, "same-site")) return true;
      // The last value has no comma to skip, and remove_prefix must not go past the end.
      values.remove_prefix(std::min(comma + 1, values.size()));
    }
  }
  return false;
}

}  // namespace

bool isOwnHost(std::string_view host, std::uint16_t port, const std::vector<asio::ip::address>& own) {
  std::string_view name = host;
  std::string_view portText;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(0, close + 1);
    const auto rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return false;
      portText = rest.substr(1);
      // Refused here, because portMatches reads an empty port as "none given" and would take it
      // for 80.
      if (portText.empty()) return false;
    }
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    portText = host.substr(colon + 1);
    if (portText.empty()) return false;
  }
  return isOwnAddressName(name, own) && portMatches(portText, port);
}

bool refererNamesAnotherSite(std::string_view referer, std::string_view host) {
  const auto url = boost::urls::parse_absolute_uri(referer);
  if (!url || !url->has_authority() || url->encoded_host().empty()) return true;
  const std::string_view defaultPort = url->scheme_id() == boost::urls::scheme::https ? "443" : "80";
  std::string_view authority = url->encoded_authority();
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return authorityWithPort(authority, defaultPort) != authorityWithPort(host, "80");
}

api::RouteGate extractionGate(std::shared_ptr<const AccessRule> access, std::vector<asio::ip::address> own,
                              bool lanSharing) {
  // Without LAN sharing only loopback names this machine: the Host check then knows no other.
  if (!lanSharing) own.clear();
  return [access = std::move(access), own = std::move(own),
          lanSharing](const api::ApiCall& call) -> std::optional<ApiReply> {
    const bool callerAllowed = lanSharing ? access->allows(call.peer) : api::isLoopbackPeer(call.peer);
    if (!callerAllowed) return api::forbidden(lanSharing ? kRefusedCaller : kRefusedNotLoopback);
    const auto& request = call.request;
    if (fromAnotherSite(request)) return api::forbidden(kRefusedBrowser);
    // With two Host fields valueOf would show only the first, so anything but exactly one is
    // refused.
    if (request.count(http::field::host) != 1 || !isOwnHost(valueOf(request, http::field::host), call.localPort, own)) {
      return api::forbidden(lanSharing ? kRefusedExtractHost : api::kRefusedHost);
    }
    return std::nullopt;
  };
}

}  // namespace engine::extract
