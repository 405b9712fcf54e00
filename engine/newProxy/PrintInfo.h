#pragma once
// Debug lines: written only when the engine was started with debug exactly "true".
// Callers pass secrets (passwords, session ids, upstream user names) through maskSecret.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class EngineState;

// "[v1 v2 ...]" when debug is on.
void PrintInfo(const EngineState& state, std::initializer_list<std::string_view> values);
std::string formatInfoLine(std::initializer_list<std::string_view> values);
// Keeps the first two characters of a long secret and the length: "al***(12)"; empty stays empty.
std::string maskSecret(std::string_view secret);

}  // namespace engine
