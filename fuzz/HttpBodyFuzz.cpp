#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/BodyFraming.h"

// A response head and a chunked body: the head parser stays within its bytes, and the chunked
// scanner finds the same end whether the bytes come whole or one at a time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::sps::ParseStatus;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto response = engine::sps::parseHttpResponseHead(bytes, 4096);
  if (response.status == ParseStatus::Complete) {
    if (response.headLength == 0 || response.headLength > size) __builtin_trap();
    if (response.head.status < 100 || response.head.status > 999) __builtin_trap();
    (void)engine::sps::responseBodyFraming(response.head, "GET");
    const auto forwarded = engine::sps::forwardedResponseHead(response.head, true);
    if (forwarded.size() < 4 || forwarded.substr(forwarded.size() - 4) != "\r\n\r\n") __builtin_trap();
  }
  engine::sps::ChunkedBodyScanner whole;
  const std::size_t wholeUsed = whole.feed(bytes);
  engine::sps::ChunkedBodyScanner piecewise;
  std::size_t piecewiseUsed = 0;
  for (std::size_t i = 0; i < size && !piecewise.finished() && !piecewise.failed(); ++i) {
    piecewiseUsed += piecewise.feed(bytes.substr(i, 1));
  }
  if (wholeUsed > size || wholeUsed != piecewiseUsed) __builtin_trap();
  if (whole.finished() != piecewise.finished() || whole.failed() != piecewise.failed()) __builtin_trap();
  return 0;
}
