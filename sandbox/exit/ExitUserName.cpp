#include "ExitUserName.h"

#include <array>

namespace sandbox {

namespace {

constexpr std::array<std::string_view, 8> kIspFields = {"Country", "City",   "Sn", "Server",
                                                        "SessionId", "IpTime", "Ip", "Deduction"};
constexpr std::array<std::string_view, 5> kStaticFields = {"Country", "SessionId", "IpTime", "Ip", "Deduction"};

// Fields are never escaped, so every "-" separates two of them (an empty field stays).
std::vector<std::string_view> splitAtDashes(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dash = text.find('-');
    parts.push_back(text.substr(0, dash));
    if (dash == std::string_view::npos) return parts;
    text.remove_prefix(dash + 1);
  }
}

// The session id is the one field that may itself hold dashes (device identifiers are
// 8-4-4-4-12): the fields before it are counted from the left, those after it from the right.
constexpr std::size_t kFieldsAfterSession = 3;  // IpTime, Ip, Deduction

template <std::size_t N>
std::optional<std::vector<std::pair<std::string, std::string>>> nameFields(
    const std::array<std::string_view, N>& names, const std::vector<std::string_view>& values, std::size_t first) {
  constexpr std::size_t sessionAt = N - kFieldsAfterSession - 1;
  if (values.size() < first + N) return std::nullopt;
  const std::size_t sessionParts = values.size() - first - N + 1;
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t at = first;
  for (std::size_t i = 0; i < N; ++i) {
    std::string value(values[at++]);
    if (i == sessionAt) {
      for (std::size_t extra = 1; extra < sessionParts; ++extra) value.append("-").append(values[at++]);
    }
    fields.emplace_back(names[i], std::move(value));
  }
  return fields;
}

std::optional<ExitUserName> parseFields(std::string account, std::string_view rest) {
  const auto parts = splitAtDashes(rest);
  const auto last = parts.back();
  if (last != "1" && last != "AUTH") return std::nullopt;
  ExitUserName name;
  name.account = std::move(account);
  name.check = last == "AUTH";
  const bool isStatic = parts.front() == "static";
  name.kind = isStatic ? ExitLineKind::Static : ExitLineKind::Isp;
  auto fields = isStatic ? nameFields(kStaticFields, parts, 1) : nameFields(kIspFields, parts, 0);
  if (!fields) return std::nullopt;
  name.fields = std::move(*fields);
  // The IP time is a number of seconds: a stray dash elsewhere shifts it out of place.
  const auto ipTime = name.field("IpTime");
  if (ipTime.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return name;
}

}  // namespace

std::string ExitUserName::field(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

std::optional<ExitUserName> parseExitUserName(std::string_view userName, const std::vector<std::string>& accounts) {
  for (const auto& account : accounts) {
    if (account.empty() || userName.size() <= account.size() || !userName.starts_with(account) ||
        userName[account.size()] != '-') {
      continue;
    }
    if (auto parsed = parseFields(account, userName.substr(account.size() + 1))) return parsed;
  }
  return std::nullopt;
}

}  // namespace sandbox
