#include "ExitAccounts.h"

#include <openssl/crypto.h>

namespace sandbox {

ExitAccounts::ExitAccounts(std::vector<ExitAccount> accounts, StaticIpHolder staticIpHolder)
    : accounts_(std::move(accounts)), staticIpHolder_(std::move(staticIpHolder)) {
  for (const auto& account : accounts_) names_.push_back(account.name);
}

bool ExitAccounts::passwordMatches(std::string_view account, std::string_view password) const {
  for (const auto& known : accounts_) {
    if (known.name != account) continue;
    return known.password.size() == password.size() &&
           CRYPTO_memcmp(known.password.data(), password.data(), password.size()) == 0;
  }
  return false;
}

bool ExitAccounts::mayUse(const ExitUserName& name) const {
  if (name.kind != ExitLineKind::Static || !staticIpHolder_) return true;
  return staticIpHolder_(name.account, name.field("Ip"));
}

}  // namespace sandbox
