/*
 * Writes a JSON value as compact text by walking it recursively. Objects and arrays are handled
 * here, strings go through appendJsonString, and numbers, booleans and null are left to
 * Boost.JSON. The calls append to one output string, so nested containers need no text of their
 * own.
 */
#include "newProxy/JsonText.h"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <vector>

#include "Utf8Text.h"

namespace engine {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes four hex digits, highest first, so codes up to 0xFFFF fit: 0x3c gives 0, 0, 3 and c.
void appendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

void appendSorted(std::string& out, const boost::json::value& value);

void appendObject(std::string& out, const boost::json::object& object) {
  // Sorting pointers leaves the object as it is and copies no member. Keys compare byte by byte,
  // so "Z" comes before "a".
  std::vector<const boost::json::key_value_pair*> members;
  members.reserve(object.size());
  for (const auto& member : object) members.push_back(&member);
  std::sort(members.begin(), members.end(),
            [](const auto* a, const auto* b) { return a->key() < b->key(); });
  out += '{';
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, members[i]->key());
    out += ':';
    appendSorted(out, members[i]->value());
  }
  out += '}';
}

void appendSorted(std::string& out, const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::object: appendObject(out, value.get_object()); return;
    case boost::json::kind::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value.get_array()) {
        if (!first) out += ',';
        first = false;
        appendSorted(out, element);
      }
      out += ']';
      return;
    }
    case boost::json::kind::string: appendJsonString(out, value.get_string()); return;
    default: out += boost::json::serialize(value); return;
  }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': case '>': case '&': appendUnicodeEscape(out, c); break;
        default:
          // JSON allows no raw control characters below 0x20 in a string.
          if (c < 0x20) appendUnicodeEscape(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t length = brindle::utf8CharAt(text, i).length;
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    if (sequence == "\xE2\x80\xA8") appendUnicodeEscape(out, 0x2028);
    else if (sequence == "\xE2\x80\xA9") appendUnicodeEscape(out, 0x2029);
    else out += sequence;
    i += length;
  }
  out += '"';
}

std::string sortedCompactJson(const boost::json::value& value) {
  std::string out;
  appendSorted(out, value);
  return out;
}

}  // namespace engine
