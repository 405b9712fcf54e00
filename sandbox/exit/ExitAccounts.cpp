/*
 * Judges proxy logins from the accounts and callbacks handed in at construction; its methods
 * change nothing afterwards. For an account's own forms the password (passwordMatches) and the
 * line asked for (mayUse) are separate questions. directLogin settles both at once, since its
 * finder returns the password together with the IP it opens.
 */
#include "ExitAccounts.h"

#include <openssl/crypto.h>

namespace sandbox {

namespace {

bool samePassword(std::string_view known, std::string_view given) {
  // CRYPTO_memcmp takes one length for both buffers, so unequal sizes must be ruled out first or
  // it would read past the shorter one.
  return known.size() == given.size() && CRYPTO_memcmp(known.data(), given.data(), given.size()) == 0;
}

}  // namespace

ExitAccounts::ExitAccounts(std::vector<ExitAccount> accounts, StaticIpHolder staticIpHolder,
                           DirectConnectionFinder directConnections)
    : accounts_(std::move(accounts)),
      staticIpHolder_(std::move(staticIpHolder)),
      directConnections_(std::move(directConnections)) {
  for (const auto& account : accounts_) names_.push_back(account.name);
}

bool ExitAccounts::passwordMatches(std::string_view account, std::string_view password) const {
  for (const auto& known : accounts_) {
    // The first entry with this name decides; a later duplicate is not tried.
    if (known.name == account) return samePassword(known.password, password);
  }
  return false;
}

std::optional<ExitUserName> ExitAccounts::directLogin(const std::string& userName, std::string_view password) const {
  if (!directConnections_ || userName.empty()) return std::nullopt;
  const auto direct = directConnections_(userName);
  if (!direct || !samePassword(direct->password, password)) return std::nullopt;
  ExitUserName name;
  // The account is the holder, not the user name that was sent.
  name.account = direct->holder;
  name.kind = ExitLineKind::Direct;
  name.fields = {{"Country", direct->country}, {"Ip", direct->ip}};
  return name;
}

bool ExitAccounts::mayUse(const ExitUserName& name) const {
  if (name.kind != ExitLineKind::Static || !staticIpHolder_) return true;
  return staticIpHolder_(name.account, name.field("Ip"));
}

}  // namespace sandbox
