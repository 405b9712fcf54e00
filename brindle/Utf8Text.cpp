/*
 * Decodes, encodes and checks UTF-8 one character at a time. isValidUtf8 steps through a text by
 * the lengths utf8CharAt returns, with length 0 as the sign of malformed bytes, and appendUtf8
 * goes the other way for one code point.
 */
#include "Utf8Text.h"

namespace brindle {

Utf8Char utf8CharAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  Utf8Char found;
  // The smallest code that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    found = {char32_t{lead & 0x1Fu}, 2};
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    found = {char32_t{lead & 0x0Fu}, 3};
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    found = {char32_t{lead & 0x07u}, 4};
    least = 0x10000;
  } else {
    return {};
  }
  // Comes before the loop so that a sequence cut off by the end of the text is never read past it.
  if (at + found.length > text.size()) return {};
  for (std::size_t i = 1; i < found.length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E5 BE B7 gives 0x5, then 0x17E, then 0x5FB7.
    found.code = (found.code << 6) | (next & 0x3Fu);
  }
  const bool surrogate = found.code >= 0xD800 && found.code <= 0xDFFF;
  if (found.code < least || found.code > 0x10FFFF || surrogate) return {};
  return found;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8CharAt(bytes, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace brindle
