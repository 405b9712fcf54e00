#pragma once
// Blocking HTTP exchanges with exact bytes, for tests of what a server accepts: duplicate
// headers, foreign Host names, oversized heads. Every read is bounded.
#include <chrono>
#include <cstdint>
#include <string>

namespace engine::testing {

struct RawReply {
  unsigned status = 0;  // 0: the connection closed without a reply
  std::string head;
  std::string body;
};

// Sends bytes to host:port and reads one reply (the server is expected to close or to send a
// Content-Length). timeout bounds the whole exchange.
RawReply rawExchange(const std::string& host, std::uint16_t port, const std::string& bytes,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A POST with Host 127.0.0.1:port, Connection: close, the given extra header lines (each
// ending in "\r\n") and a url-encoded body.
std::string formPost(const std::string& path, std::uint16_t port, const std::string& extraHeaders,
                     const std::string& body);

}  // namespace engine::testing
