#pragma once
// Classification of a local port's first chunk and the refusal text every failure ends with.
#include <string>
#include <string_view>

namespace engine::sps {

inline constexpr std::size_t kFirstChunkLimit = 2048;

enum class ClientProtocol { Socks5, Http, Unsupported };

// True when bytes begin with GET, HEAD, POST, PUT, DELETE, CONNECT, OPTIONS, TRACE or PATCH,
// written all upper case or all lower case.
bool IsHTTP(std::string_view bytes);

// SOCKS5 when the chunk is exactly a greeting (05, N not 0 or 255, N method bytes, nothing
// more); HTTP when IsHTTP; otherwise unsupported. Looks at most kFirstChunkLimit bytes.
ClientProtocol detectProtocol(std::string_view firstChunk);

// "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\n"
// "WWW-Authenticate: Basic realm=\"newProxy\"\n\nerrorMsg: " + reason
std::string refusalText(std::string_view reason);

}  // namespace engine::sps
