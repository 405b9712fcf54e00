#pragma once
// Bind times and expiries are Unix seconds, kept as decimal text in the stored lists.
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

namespace app {

inline std::int64_t nowSeconds() { return static_cast<std::int64_t>(QDateTime::currentSecsSinceEpoch()); }

// nullopt for an absent, empty or not wholly decimal text.
inline std::optional<std::int64_t> parseSeconds(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const auto value = std::stoll(*text, &used);
    if (used != text->size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace app
