#pragma once
// Small text helpers of the models and controllers, on UTF-8 std::string.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Latin letters in lower case; every other byte (UTF-8 sequences included) as it is.
inline std::string asciiLowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The text as a whole decimal number, or nothing when any of it is not.
inline std::optional<long long> wholeNumber(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [used, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || used != end) return std::nullopt;
  return value;
}

inline std::string joined(const std::vector<std::string>& parts, const std::string& separator = ",") {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
  return text;
}

}  // namespace app
