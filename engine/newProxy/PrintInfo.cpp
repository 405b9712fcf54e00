/*
 * Builds bracketed debug lines and masks secrets for them. PrintInfo tests the debug switch before
 * formatting, so with debug off no line is built, though the caller's arguments have been
 * evaluated by then.
 */
#include "newProxy/PrintInfo.h"

#include "newProxy/EngineState.h"
#include "newProxy/Log.h"

namespace engine {

std::string formatInfoLine(std::initializer_list<std::string_view> values) {
  std::string line = "[";
  bool first = true;
  for (std::string_view value : values) {
    if (!first) line += ' ';
    first = false;
    line += value;
  }
  line += ']';
  return line;
}

void PrintInfo(const EngineState& state, std::initializer_list<std::string_view> values) {
  if (!state.debugOn()) return;
  logLine(formatInfoLine(values));
}

std::string maskSecret(std::string_view secret) {
  if (secret.empty()) return {};
  // Short secrets show nothing of themselves, only their length.
  const std::size_t shown = secret.size() >= 8 ? 2 : 0;
  // The length counts bytes, and seven of them show no prefix: ***(7).
  return std::string(secret.substr(0, shown)) + "***(" + std::to_string(secret.size()) + ")";
}

}  // namespace engine
