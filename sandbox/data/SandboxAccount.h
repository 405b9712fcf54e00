#pragma once
// The stand-in service's accounts. The proxy password is the one every upstream SOCKS5 login
// and every line-list request must present; it is a setting, never a built-in secret.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct SandboxAccount {
  std::string username;
  std::string email;
  std::string loginPassword;
  std::string proxyPassword;
  std::int64_t uid = 0;
  std::int64_t ipNum = 0;    // IPs the account may still draw
  std::int64_t balance = 0;  // the count that the "Tolvar" flavour draws by
  bool isChild = false;      // a sub-account: no static proxies, no redeem codes
};

struct SandboxAccountSettings {
  std::vector<SandboxAccount> accounts;

  // The account "demo" and its sub-account "demo-child". QUENBY_SANDBOX_PASSWORD replaces the
  // demo account's development password (used for both the login and the proxy logins);
  // QUENBY_SANDBOX_IP_NUM its starting IP balance.
  static SandboxAccountSettings fromEnvironment();
  static SandboxAccountSettings developmentDefaults();

  const SandboxAccount* find(const std::string& username) const;
  SandboxAccount* find(const std::string& username);
  // The account that signs in with this text: its e-mail address (in any letter case), as the
  // sign-in dialog asks for it, or its user name, which the automatic sign-in sends.
  const SandboxAccount* findBySignIn(const std::string& emailOrUsername) const;
};

}  // namespace sandbox
