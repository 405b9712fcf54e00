#pragma once
// The accounts whose proxy password the exit accepts, and which static IPs each may use.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ExitUserName.h"

namespace sandbox {

struct ExitAccount {
  std::string name;
  std::string password;
};

// True when the account holds the static IP (has taken it at the service).
using StaticIpHolder = std::function<bool(const std::string& account, const std::string& ip)>;

class ExitAccounts {
 public:
  // Without a holder every static IP is accepted.
  explicit ExitAccounts(std::vector<ExitAccount> accounts, StaticIpHolder staticIpHolder = {});

  const std::vector<std::string>& names() const { return names_; }
  // True when account exists and password is its password (compared in constant time).
  bool passwordMatches(std::string_view account, std::string_view password) const;
  // A static form names an IP the account must hold; the ISP forms name no such IP.
  bool mayUse(const ExitUserName& name) const;

 private:
  std::vector<ExitAccount> accounts_;
  StaticIpHolder staticIpHolder_;
  std::vector<std::string> names_;
};

}  // namespace sandbox
