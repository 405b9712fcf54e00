#pragma once
// Classification of a local port's first chunk and the refusal text every failure ends with.
#include <string>
#include <string_view>

namespace engine::sps {

enum class ClientProtocol { Socks5, Http, Unsupported, NeedMore };

// True when bytes begin with GET, HEAD, POST, PUT, DELETE, CONNECT, OPTIONS, TRACE or PATCH,
// written all upper case or all lower case.
bool IsHTTP(std::string_view bytes);

// Decides from the first bytes however TCP split them: a first byte 05 is a SOCKS5 client (its
// greeting may still be on its way, or come with the request and data behind it), a method
// name as IsHTTP takes it an HTTP client; a proper prefix of a method name needs more bytes.
// Anything else is unsupported.
ClientProtocol detectProtocol(std::string_view firstBytes);

// The refusal of an HTTP client: "HTTP/1.1 401 Unauthorized", a plain-text body
// "errorMsg: " + reason framed by its length, and the close. No WWW-Authenticate: the port
// takes no credentials, and a browser would prompt for the site's.
std::string refusalText(std::string_view reason);

// A request whose body cannot be delimited (RFC 9112 section 6.3): "HTTP/1.1 400 Bad Request"
// with the body "errorMsg: " + reason, and the close.
std::string badRequestText(std::string_view reason);

// What an HTTP client is told when the upstream could not be reached or would not reach the
// site: "HTTP/1.1 502 Bad Gateway", the reason as a one-line plain-text body, and the close.
std::string badGatewayText(std::string_view reason);

}  // namespace engine::sps
