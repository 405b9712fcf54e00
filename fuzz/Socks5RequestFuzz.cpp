#include <cstddef>
#include <cstdint>
#include <string_view>

#include "struct/Socks5.h"

namespace {

using engine::sps::ParseStatus;

// A complete request re-encoded by the client builder names the same target (a name that is an
// IP literal comes back as that address in its standard text form).
void checkRoundTrip(const engine::sps::Socks5Request& request) {
  const auto rebuilt = engine::sps::socks5ConnectRequest(request.host, request.port);
  if (!rebuilt) return;  // hosts the builder cannot carry (over 255 bytes) stop here
  const auto again = engine::sps::parseSocks5Request(*rebuilt);
  if (again.status != ParseStatus::Complete || again.consumed != rebuilt->size()) __builtin_trap();
  if (again.request.port != request.port) __builtin_trap();
  const bool sameType = again.request.addressType == request.addressType;
  if ((sameType || again.request.addressType == engine::sps::socks5::DomainName) && again.request.host != request.host) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parse = engine::sps::parseSocks5Request(bytes);
  if (parse.status == ParseStatus::Complete) {
    if (parse.consumed == 0 || parse.consumed > size) __builtin_trap();
    // The request's own bytes are enough; nothing after them changes the result.
    if (engine::sps::parseSocks5Request(bytes.substr(0, parse.consumed)).request.address() != parse.request.address()) {
      __builtin_trap();
    }
    checkRoundTrip(parse.request);
  }
  const auto login = engine::sps::parseSocks5UserPass(bytes);
  if (login.status == ParseStatus::Complete && login.consumed > size) __builtin_trap();
  const auto reply = engine::sps::parseSocks5Reply(bytes);
  if (reply.status == ParseStatus::Complete && reply.consumed > size) __builtin_trap();
  const auto greeting = engine::sps::parseSocks5Greeting(bytes);
  if (greeting.status == ParseStatus::Complete && greeting.consumed > size) __builtin_trap();
  return 0;
}
