#include "common/JsonText.h"

#include <boost/json/serialize.hpp>

#include <charconv>
#include <cmath>

namespace app {
namespace {

void appendValue(std::string& out, const boost::json::value& value);

// Shortest text that reads back as the same double, with ".0" added where it has no fraction.
// A non-finite double has no JSON form and is written as null.
void appendReal(std::string& out, double real) {
  if (!std::isfinite(real)) {
    out += "null";
    return;
  }
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, real).ptr;
  std::string text(buffer, end);
  if (text.find('.') == std::string::npos) {
    const auto exponent = text.find('e');
    text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
  }
  out += text;
}

// open, then each element written by appendOne and separated by commas, then close.
template <class Range, class AppendOne>
void appendSeparated(std::string& out, char open, char close, const Range& range,
                     AppendOne appendOne) {
  out += open;
  bool first = true;
  for (const auto& element : range) {
    if (!first) out += ',';
    first = false;
    appendOne(element);
  }
  out += close;
}

void appendObject(std::string& out, const boost::json::object& object) {
  appendSeparated(out, '{', '}', object, [&](const boost::json::key_value_pair& member) {
    out += boost::json::serialize(member.key());
    out += ':';
    appendValue(out, member.value());
  });
}

void appendArray(std::string& out, const boost::json::array& array) {
  appendSeparated(out, '[', ']', array,
                  [&](const boost::json::value& element) { appendValue(out, element); });
}

void appendValue(std::string& out, const boost::json::value& value) {
  if (const auto* object = value.if_object()) {
    appendObject(out, *object);
  } else if (const auto* array = value.if_array()) {
    appendArray(out, *array);
  } else if (const auto* real = value.if_double()) {
    appendReal(out, *real);
  } else {
    out += boost::json::serialize(value);
  }
}

}  // namespace

std::string toJsonText(const boost::json::value& value) {
  std::string out;
  appendValue(out, value);
  return out;
}

std::string toJsonText(const boost::json::object& object) {
  std::string out;
  appendObject(out, object);
  return out;
}

std::string toJsonText(const boost::json::array& array) {
  std::string out;
  appendArray(out, array);
  return out;
}

}  // namespace app
