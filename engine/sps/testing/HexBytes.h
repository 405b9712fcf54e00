#pragma once
// Test tables write protocol bytes as hex pairs ("05 01 00"); this turns them into a string.
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine::sps::testing {

inline std::string hexBytes(std::string_view hex) {
  std::string bytes;
  std::string pair;
  for (char c : hex) {
    if (c == ' ') continue;
    pair.push_back(c);
    if (pair.size() == 2) {
      bytes.push_back(static_cast<char>(std::strtoul(pair.c_str(), nullptr, 16)));
      pair.clear();
    }
  }
  return bytes;
}

}  // namespace engine::sps::testing
