#include "utils/Protocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine::sps {

namespace {

constexpr std::array<std::string_view, 9> kMethodNames = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                          "CONNECT", "OPTIONS", "TRACE", "PATCH"};

// The prefix matches name in exactly one case: all upper or all lower, never mixed.
bool beginsWithName(std::string_view bytes, std::string_view upperName) {
  if (bytes.size() < upperName.size()) return false;
  const auto prefix = bytes.substr(0, upperName.size());
  if (prefix == upperName) return true;
  return std::equal(prefix.begin(), prefix.end(), upperName.begin(), [](char got, char upper) {
    return got == static_cast<char>(std::tolower(static_cast<unsigned char>(upper)));
  });
}

// The bytes so far could still grow into name, in the one case they are written in.
bool couldBecomeName(std::string_view bytes, std::string_view upperName) {
  return bytes.size() < upperName.size() && beginsWithName(bytes, upperName.substr(0, bytes.size()));
}

// One line, whatever an upstream's or a parser's text held: it goes into an answer's body.
std::string oneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

std::string plainTextAnswer(std::string_view status, const std::string& body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

bool IsHTTP(std::string_view bytes) {
  return std::any_of(kMethodNames.begin(), kMethodNames.end(),
                     [bytes](std::string_view name) { return beginsWithName(bytes, name); });
}

ClientProtocol detectProtocol(std::string_view firstBytes) {
  if (firstBytes.empty()) return ClientProtocol::NeedMore;
  if (static_cast<unsigned char>(firstBytes.front()) == 5) return ClientProtocol::Socks5;
  if (IsHTTP(firstBytes)) return ClientProtocol::Http;
  const bool prefix = std::any_of(kMethodNames.begin(), kMethodNames.end(),
                                  [firstBytes](std::string_view name) { return couldBecomeName(firstBytes, name); });
  return prefix ? ClientProtocol::NeedMore : ClientProtocol::Unsupported;
}

std::string refusalText(std::string_view reason) {
  return plainTextAnswer("401 Unauthorized", "errorMsg: " + oneLine(reason));
}

std::string badRequestText(std::string_view reason) {
  return plainTextAnswer("400 Bad Request", "errorMsg: " + oneLine(reason));
}

std::string badGatewayText(std::string_view reason) { return plainTextAnswer("502 Bad Gateway", oneLine(reason) + "\n"); }

}  // namespace engine::sps
