#pragma once
// The gate of the binding routes: only a program on this machine that holds the run's token
// may call them. Browsers are kept out twice: a page's request carries an Origin, and a page
// that rebinds its own name to 127.0.0.1 still sends that name as Host.
#include "ApiRouter.h"

#include <string>

namespace engine::api {

inline constexpr const char* kApiTokenHeader = "X-Quenby-Token";

// The reasons a call is refused, in the order they are checked.
inline constexpr const char* kRefusedPeer = "caller is not on the loopback interface";
inline constexpr const char* kRefusedHost = "Host must be 127.0.0.1, localhost or [::1] with the API port";
inline constexpr const char* kRefusedOrigin = "requests from web pages are not accepted";
inline constexpr const char* kRefusedToken = "missing or wrong X-Quenby-Token";

// HTTP 403 with {"code":403,"data":{},"msg":reason}.
ApiReply forbidden(const std::string& reason);

// A loopback peer, an IPv4 one mapped into IPv6 included.
bool isLoopbackPeer(const boost::asio::ip::address& peer);

// The Host value names a loopback host with exactly port (e.g. "localhost:9049", "[::1]:9049").
bool isLoopbackHost(std::string_view host, std::uint16_t port);

// An empty token refuses every call: the gate never opens by accident.
RouteGate localCallerGate(std::string token);

}  // namespace engine::api
