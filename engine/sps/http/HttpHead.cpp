/*
 * Cuts an HTTP head into lines and fields, and builds the fields that a proxy passes on. headEnd
 * finds where the head stops, splitHeadLines gives views of its lines, and parseHeaderLines copies
 * them into owned name and value pairs. The lookups and endToEndFields work on those pairs and
 * compare names in any case. A line may end in CR LF or in a bare LF.
 */
#include "http/HttpHead.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::sps {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// tolower is undefined for negative values other than EOF, and a char above 127 can be negative.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::size_t headEnd(std::string_view bytes) {
  std::size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    const auto lineFeed = bytes.find('\n', lineStart);
    if (lineFeed == std::string_view::npos) return std::string_view::npos;
    // An empty first line does not count as the end, hence lineStart > 0. For "A\r\n\r\n" the
    // second line feed is at 4 and the result is 5, the offset of the first byte after the head.
    if (withoutCarriageReturn(bytes.substr(lineStart, lineFeed - lineStart)).empty() && lineStart > 0) {
      return lineFeed + 1;
    }
    lineStart = lineFeed + 1;
  }
  return std::string_view::npos;
}

// The views point into the bytes of head, which must outlive them.
std::vector<std::string_view> splitHeadLines(std::string_view head) {
  std::vector<std::string_view> lines;
  std::size_t lineStart = 0;
  while (lineStart < head.size()) {
    auto lineFeed = head.find('\n', lineStart);
    if (lineFeed == std::string_view::npos) lineFeed = head.size();
    const auto line = withoutCarriageReturn(head.substr(lineStart, lineFeed - lineStart));
    if (line.empty()) break;
    lines.push_back(line);
    lineStart = lineFeed + 1;
  }
  return lines;
}

std::vector<HttpHeader> parseHeaderLines(const std::vector<std::string_view>& lines) {
  std::vector<HttpHeader> headers;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto line = lines[i];
    // An obsolete folded line continues the previous value; it is passed on unfolded.
    if (kBlanks.find(line.front()) != std::string_view::npos) {
      if (!headers.empty()) headers.back().value.append(" ").append(trimBlanks(line));
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const auto name = trimBlanks(line.substr(0, colon));
    if (name.empty()) continue;
    headers.push_back({std::string(name), std::string(trimBlanks(line.substr(colon + 1)))});
  }
  return headers;
}

std::string headerValue(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (equalsIgnoringCase(header.name, name)) return header.value;
  }
  return {};
}

std::vector<std::string> headerElements(const std::vector<HttpHeader>& headers, std::string_view name) {
  std::vector<std::string> elements;
  for (const auto& header : headers) {
    if (!equalsIgnoringCase(header.name, name)) continue;
    std::string_view rest = header.value;
    while (!rest.empty()) {
      // Without a comma, find gives npos and min turns it into the end of the value; the min below
      // keeps remove_prefix inside the view. "a,,b" gives a and b.
      const auto comma = std::min(rest.find(','), rest.size());
      const auto element = trimBlanks(rest.substr(0, comma));
      if (!element.empty()) elements.emplace_back(element);
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }
  return elements;
}

HopByHopFields::HopByHopFields(const std::vector<HttpHeader>& headers)
    : namedByConnection_(headerElements(headers, "connection")) {}

bool HopByHopFields::contains(std::string_view name) const {
  // Transfer-Encoding is not listed, so endToEndFields passes it on unless Connection or skip
  // names it.
  constexpr std::array<std::string_view, 5> kHopByHop = {"connection", "keep-alive", "te", "trailer", "upgrade"};
  if (startsWithIgnoringCase(name, "proxy-")) return true;
  const auto matches = [name](std::string_view other) { return equalsIgnoringCase(name, other); };
  return std::any_of(kHopByHop.begin(), kHopByHop.end(), matches) ||
         std::any_of(namedByConnection_.begin(), namedByConnection_.end(), matches);
}

std::string endToEndFields(const std::vector<HttpHeader>& headers, const std::vector<std::string_view>& skip) {
  // Built from the whole list first, because Connection may name a field that stands before it.
  const HopByHopFields hopByHop(headers);
  std::string fields;
  for (const auto& header : headers) {
    if (hopByHop.contains(header.name)) continue;
    const auto skipped = [&](std::string_view name) { return equalsIgnoringCase(header.name, name); };
    if (std::any_of(skip.begin(), skip.end(), skipped)) continue;
    // Order, spelling and repeats are kept; the blank line that ends a head is not added here.
    fields.append(header.name).append(": ").append(header.value).append("\r\n");
  }
  return fields;
}

}  // namespace engine::sps
