/*
 * Builds the gate a route runs before its handler: localCallerGate keeps the token inside a
 * closure, and the closure turns the first failed test into a 403 or returns nullopt to let the
 * call pass. The tests go from the peer address to the headers and end with the token, so a caller
 * hears about its token only when everything else was in order.
 */
#include "LocalCallerGate.h"

#include "newProxy/JsonReturn.h"

#include <boost/beast/core/string.hpp>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>

namespace engine::api {

namespace http = boost::beast::http;

namespace {

// CRYPTO_memcmp takes the same time wherever the bytes differ, but reads the full length from both
// sides, so the sizes must match first.
bool sameToken(std::string_view given, const std::string& expected) {
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string_view headerValue(const HttpApiRequest& request, http::field field) {
  const auto value = request[field];
  return {value.data(), value.size()};
}

std::optional<std::string> refusalReason(const ApiCall& call, const std::string& token) {
  const auto& request = call.request;
  if (!isLoopbackPeer(call.peer)) return kRefusedPeer;
  // A repeated Host is refused like a missing one, because the lookup by field yields a single
  // value.
  if (request.count(http::field::host) != 1 || !isLoopbackHost(headerValue(request, http::field::host), call.localPort)) {
    return kRefusedHost;
  }
  if (request.count(http::field::origin) != 0) return kRefusedOrigin;
  const auto given = request.find(kApiTokenHeader);
  if (given == request.end() || request.count(kApiTokenHeader) != 1 ||
      !sameToken(std::string_view(given->value().data(), given->value().size()), token)) {
    return kRefusedToken;
  }
  return std::nullopt;
}

}  // namespace

bool isLoopbackPeer(const boost::asio::ip::address& peer) {
  if (peer.is_v6() && peer.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, peer.to_v6()).is_loopback();
  }
  return peer.is_loopback();
}

ApiReply forbidden(const std::string& reason) {
  // The reason goes into the JSON unescaped, so it must hold no quotes, backslashes or control
  // characters.
  return ApiReply{403, kApiContentType, "{\"code\":403,\"data\":{},\"msg\":\"forbidden: " + reason + "\"}"};
}

bool isLoopbackHost(std::string_view host, std::uint16_t port) {
  std::string_view name;
  std::string_view rest;
  // An IPv6 name has colons of its own: "[::1]:9049" splits after the bracket into "[::1]" and
  // ":9049".
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(0, close + 1);
    rest = host.substr(close + 1);
  } else {
    const auto colon = host.find(':');
    name = host.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
  }
  const bool loopbackName = name == "127.0.0.1" || name == "[::1]" || boost::beast::iequals(name, "localhost");
  // Compared as text, so "localhost" without a port and "localhost:09049" both fail for port 9049.
  return loopbackName && rest == ":" + std::to_string(port);
}

RouteGate localCallerGate(std::string token) {
  return [token = std::move(token)](const ApiCall& call) -> std::optional<ApiReply> {
    if (auto reason = refusalReason(call, token)) return forbidden(*reason);
    return std::nullopt;
  };
}

}  // namespace engine::api
