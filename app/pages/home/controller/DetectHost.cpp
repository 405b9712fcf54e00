/*
 * Checks and cleans what is typed as a detection target, and builds the small values shown or
 * logged for it. A target is split at its first colon: the left part must pass as a host name and
 * the right part, if there is one, as a port. The functions keep no state.
 */
#include "pages/home/controller/DetectHost.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace app {
namespace {

constexpr std::size_t kLongestHost = 253;
constexpr std::size_t kLongestLabel = 63;

bool isLabelCharacter(char c) {
  // The cast matters: a negative char passed to isalnum is undefined behaviour.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// Dot-separated labels of letters, digits and inner dashes.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > kLongestHost) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Refuses a leading, trailing or doubled dot too, since each leaves an empty label: "a."
    // yields "a" and then "".
    if (label.empty() || label.size() > kLongestLabel) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), isLabelCharacter)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool isPort(std::string_view text) {
  // Five digits at most keep stoi within int; 99999 still parses and fails the range check below.
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

}  // namespace

bool isDetectHost(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return isHostName(text);
  // A second colon lands in the port text and fails its digit check, as in "a:1:2"; "a:" fails on
  // the empty port.
  return isHostName(text.substr(0, colon)) && isPort(text.substr(colon + 1));
}

std::string withoutHanCharacters(std::string_view text) {
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString kept;
  kept.reserve(typed.size());
  for (const QChar c : typed) {
    // Compares UTF-16 units; surrogates start at 0xD800, above the range, so characters outside
    // the basic plane keep both halves.
    if (c.unicode() < 0x4E00 || c.unicode() > 0x9FA5) kept.append(c);
  }
  return kept.toStdString();
}

const char* detectionModeName(long long extractType) {
  if (extractType == 0) return "Rapid Detection";
  if (extractType == 1) return "Accurate Detection";
  return nullptr;
}

DetectURLModel detectHostEntry(std::string url, std::int64_t canDeleted) {
  DetectURLModel model;
  model.type = 0;
  model.url = std::move(url);
  model.canDeleted = canDeleted;
  return model;
}

}  // namespace app
