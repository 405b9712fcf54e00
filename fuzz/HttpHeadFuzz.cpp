/*
 * Hands arbitrary bytes to the HTTP proxy request parser and traps when a head it calls complete
 * breaks a rule: a length within both the input and the 4096 limit, a host and a method, and a
 * rebuilt head that is properly closed.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/HttpProxyRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::sps::ParseStatus;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parse = engine::sps::parseHttpProxyRequest(bytes, 4096);
  if (parse.status != ParseStatus::Complete) return 0;
  if (parse.headLength == 0 || parse.headLength > size || parse.headLength > 4096) __builtin_trap();
  const auto& request = parse.request;
  if (request.Host.empty() || request.Method.empty()) __builtin_trap();
  // CONNECT names a host and port, not a path, so it is exempt.
  if (!request.isConnect() && (request.originForm.empty() || request.originForm.front() != '/')) __builtin_trap();
  // What goes upstream is itself one whole head that ends in "Connection: close".
  const auto head = engine::sps::forwardedHead(request);
  if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n") __builtin_trap();
  if (head.find("Connection: close\r\n\r\n") == std::string::npos) __builtin_trap();
  return 0;
}
