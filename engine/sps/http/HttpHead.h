#pragma once
// The syntax an HTTP/1.x head shares between requests and responses: where it ends, its lines,
// its header fields, and the hop-by-hop fields a proxy never passes on.
#include <string>
#include <string_view>
#include <vector>

namespace engine::sps {

struct HttpHeader {
  std::string name;
  std::string value;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Offset just past the blank line that ends the head (CRLF CRLF, LF LF or a mix), or npos.
std::size_t headEnd(std::string_view bytes);
// The head's lines up to the blank one, without their line ends.
std::vector<std::string_view> splitHeadLines(std::string_view head);
// The fields of lines[1..]: obsolete folded lines are unfolded, lines without a name skipped.
std::vector<HttpHeader> parseHeaderLines(const std::vector<std::string_view>& lines);

// The value of the first field of that name (case-insensitive), or empty.
std::string headerValue(const std::vector<HttpHeader>& headers, std::string_view name);
// Every comma-separated element of every field of that name, trimmed, in order.
std::vector<std::string> headerElements(const std::vector<HttpHeader>& headers, std::string_view name);

// Connection and what it names, Keep-Alive, TE, Trailer, Upgrade and every Proxy-* field.
class HopByHopFields {
 public:
  explicit HopByHopFields(const std::vector<HttpHeader>& headers);
  bool contains(std::string_view name) const;

 private:
  std::vector<std::string> namedByConnection_;
};

// The fields that are not hop-by-hop, each as "Name: value\r\n"; skip names more to drop.
std::string endToEndFields(const std::vector<HttpHeader>& headers, const std::vector<std::string_view>& skip = {});

}  // namespace engine::sps
