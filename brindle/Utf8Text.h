#pragma once
// The one UTF-8 reader of the engine and the cipher: well-formed UTF-8 only, so a stray, cut
// or overlong sequence and an encoded surrogate never pass for a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace brindle {

// One character of UTF-8 text: its code point and how many bytes it takes; 0 bytes where the
// text is not UTF-8 there.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

// The character that starts at byte at (less than text's size).
Utf8Char utf8CharAt(std::string_view text, std::size_t at);

// code (a code point, not a surrogate) in UTF-8 at the end of out.
void appendUtf8(std::string& out, char32_t code);

bool isValidUtf8(std::string_view bytes);

}  // namespace brindle
