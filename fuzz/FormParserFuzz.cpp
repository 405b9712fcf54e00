#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FormParser.h"

// The first input byte picks the reader, the rest is the body; the boundary is fixed so the
// fuzzer can find it from the seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* contentType =
      (data[0] & 1) ? "multipart/form-data; boundary=XyZ" : "application/x-www-form-urlencoded";
  engine::api::FormLimits limits;
  limits.maxFields = 16;
  auto parse = engine::api::parseFormBody(contentType, body, limits);
  // Fields never hold more bytes than the body they came from.
  std::size_t total = 0;
  for (const auto& [key, value] : parse.values.fields()) total += key.size() + value.size();
  if (total > body.size() || parse.values.size() > limits.maxFields) __builtin_trap();
  // Content-Type headers are outside input as well.
  (void)engine::api::multipartBoundary(body);
  return 0;
}
