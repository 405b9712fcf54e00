#pragma once
// The engine's side of the brindle cipher: a millisecond stamp, a mixed-case salt and a
// reader that never fails (a bad field simply deciphers to the empty text).
#include <string>
#include <string_view>

namespace brindle {

std::string BdEncode(std::string_view text, std::string_view key);
// Blanks read as "+" (a "+" sent unencoded in a form arrives as a blank). Never throws.
std::string BdDecode(std::string_view text, std::string_view key);

// Unix time in milliseconds plus 36,000,000, in decimal; width is accepted and ignored.
std::string GetTime(std::string_view width = "13");
// count salt characters from the ASCII digits and letters; mode is accepted and ignored.
std::string RandStr(std::string_view mode, std::size_t count);
// Uniform integer in [low, high).
long long MtRand(long long low, long long high);

}  // namespace brindle
