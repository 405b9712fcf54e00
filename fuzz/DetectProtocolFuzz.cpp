#include <cstddef>
#include <cstdint>
#include <string_view>

#include "struct/Socks5.h"
#include "utils/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view chunk(reinterpret_cast<const char*>(data), size);
  const auto protocol = engine::sps::detectProtocol(chunk);
  // A chunk taken for SOCKS5 is exactly one whole greeting.
  if (protocol == engine::sps::ClientProtocol::Socks5) {
    const auto greeting = engine::sps::parseSocks5Greeting(chunk);
    if (greeting.status != engine::sps::ParseStatus::Complete || greeting.consumed != size) __builtin_trap();
  }
  if (protocol == engine::sps::ClientProtocol::Http && !engine::sps::IsHTTP(chunk)) __builtin_trap();
  return 0;
}
