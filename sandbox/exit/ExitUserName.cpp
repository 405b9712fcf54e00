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

template <std::size_t N>
std::vector<std::pair<std::string, std::string>> nameFields(const std::array<std::string_view, N>& names,
                                                             const std::vector<std::string_view>& values,
                                                             std::size_t first) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t i = 0; i < N; ++i) fields.emplace_back(names[i], values[first + i]);
  return fields;
}

std::optional<ExitUserName> parseFields(std::string account, std::string_view rest) {
  const auto parts = splitAtDashes(rest);
  const auto last = parts.back();
  if (last != "1" && last != "AUTH") return std::nullopt;
  ExitUserName name;
  name.account = std::move(account);
  name.check = last == "AUTH";
  if (parts.size() == kIspFields.size()) {
    name.kind = ExitLineKind::Isp;
    name.fields = nameFields(kIspFields, parts, 0);
    return name;
  }
  if (parts.size() == 1 + kStaticFields.size() && parts.front() == "static") {
    name.kind = ExitLineKind::Static;
    name.fields = nameFields(kStaticFields, parts, 1);
    return name;
  }
  return std::nullopt;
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
