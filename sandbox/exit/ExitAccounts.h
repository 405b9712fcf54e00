#pragma once
// The accounts whose proxy password the exit accepts, and which static IPs each may use.
#include <functional>
#include <optional>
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

// A taken static IP as its direct-connection credentials name it.
struct DirectConnection {
  std::string holder;  // the account that took it
  std::string ip;
  std::string country;
  std::string password;
};
// The taken static IP whose direct-connection user name this is, if any.
using DirectConnectionFinder = std::function<std::optional<DirectConnection>(const std::string& userName)>;

class ExitAccounts {
 public:
  // Without a holder every static IP is accepted; without a finder no direct connection is.
  explicit ExitAccounts(std::vector<ExitAccount> accounts, StaticIpHolder staticIpHolder = {},
                        DirectConnectionFinder directConnections = {});

  const std::vector<std::string>& names() const { return names_; }
  // True when account exists and password is its password (compared in constant time).
  bool passwordMatches(std::string_view account, std::string_view password) const;
  // A static form names an IP the account must hold; the ISP forms name no such IP.
  bool mayUse(const ExitUserName& name) const;
  // The taken static IP that these direct-connection credentials open (password compared in
  // constant time), as a name of kind Direct whose account is the holder.
  std::optional<ExitUserName> directLogin(const std::string& userName, std::string_view password) const;

 private:
  std::vector<ExitAccount> accounts_;
  StaticIpHolder staticIpHolder_;
  DirectConnectionFinder directConnections_;
  std::vector<std::string> names_;
};

}  // namespace sandbox
