#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utils/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::sps::ClientProtocol;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto protocol = engine::sps::detectProtocol(bytes);
  if (protocol == ClientProtocol::Socks5 && bytes.front() != 5) __builtin_trap();
  if (protocol == ClientProtocol::Http && !engine::sps::IsHTTP(bytes)) __builtin_trap();
  // A decision once made never changes as more bytes arrive, and waiting always ends: no
  // method name is longer than seven letters.
  if (protocol == ClientProtocol::NeedMore && size >= 7) __builtin_trap();
  if (protocol != ClientProtocol::NeedMore && size > 1 &&
      engine::sps::detectProtocol(bytes.substr(0, size - 1)) != ClientProtocol::NeedMore &&
      engine::sps::detectProtocol(bytes.substr(0, size - 1)) != protocol) {
    __builtin_trap();
  }
  return 0;
}
