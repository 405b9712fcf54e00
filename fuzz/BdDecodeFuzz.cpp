#include <cstddef>
#include <cstdint>
#include <string_view>

#include "BdCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto plain = brindle::BdDecode(text, "sandboxKey26");
  // A decoded field never holds more bytes than its brindle text.
  if (plain.size() > size) __builtin_trap();
  return 0;
}
