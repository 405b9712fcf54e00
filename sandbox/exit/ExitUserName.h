#pragma once
// The user names the stand-in exit accepts, as the engine builds them for an account:
//   <account>-Country-City-Sn-Server-SessionId-IpTime-Ip-Deduction   (ISP line)
//   <account>-static-Country-SessionId-IpTime-Ip-Deduction          (static IP)
// Deduction is "1" for a relay login and "AUTH" for a line check. A taken static IP's own
// direct-connection credentials name no form (ExitLineKind::Direct).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

enum class ExitLineKind { Isp, Static, Direct };

struct ExitUserName {
  std::string account;
  ExitLineKind kind = ExitLineKind::Isp;
  // Field names as the engine calls them ("Country", "City", "Sn", ...), in user-name order.
  std::vector<std::pair<std::string, std::string>> fields;
  bool check = false;  // ends in "-AUTH"

  std::string field(std::string_view name) const;
};

// nullopt unless the name starts with one of the accounts and "-" and the rest has one of the
// two forms with a last field of "1" or "AUTH".
std::optional<ExitUserName> parseExitUserName(std::string_view userName, const std::vector<std::string>& accounts);

}  // namespace sandbox
