#pragma once
// Text as the extraction filters compare it when they ignore case.
#include <string>
#include <string_view>

namespace engine::extract {

// The text canonically decomposed (NFD) with the case of its letters folded in full, in every
// alphabet: two texts are the same place, ignoring case, when their foldings are equal. "ΟΔΌΣ"
// and "οδός" fold alike (a final sigma is a sigma), and so do "STRASSE" and "Straße", and a
// letter composed and the same letter typed as a base and combining marks in any order. Bytes
// that are not UTF-8 stay as they are.
std::string caseFolded(std::string_view text);

}  // namespace engine::extract
