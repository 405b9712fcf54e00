#pragma once
// Small text helpers of the models and controllers, on UTF-8 std::string.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The text as a comparison that ignores case compares it, in every alphabet: composed (NFC),
// with the case of its letters folded in full. "ОФИС" and "офис" fold alike, and so do "ΟΔΟΣ"
// and "οδος" (a final sigma is a sigma), "STRASSE" and "Straße", and a letter typed as a base
// and combining marks and the same letter composed.
std::string caseFolded(const std::string& text);

// Whether the text holds the needle, ignoring case. The needle comes folded already: a search
// folds its keyword once for all its rows.
inline bool holdsFolded(const std::string& text, const std::string& foldedNeedle) {
  return caseFolded(text).find(foldedNeedle) != std::string::npos;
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
