/*
 * Supplies the service's accounts and looks them up by user name or sign-in text. The settings
 * start from fixed development values, and the environment then overrides parts of the first
 * account. Lookups return pointers into the accounts vector, which hold only until that vector is
 * changed or replaced.
 */
#include "SandboxAccount.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace sandbox {
namespace {

constexpr std::int64_t kStartingIpNum = 1000;

// A variable that is set but empty counts as unset, so it cannot blank out the password.
std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, hence the casts to unsigned char for
  // bytes above 127.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The whole text must be a number: "12x" stops before the end and is refused, as are "", "-5" and
// a value too large for 64 bits.
std::optional<std::int64_t> parseCount(const std::string& text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

SandboxAccountSettings SandboxAccountSettings::developmentDefaults() {
  SandboxAccount demo;
  demo.username = "demo";
  demo.email = "demo@sandbox.test";
  demo.loginPassword = "demo-pass-26";
  demo.proxyPassword = "demo-pass-26";
  demo.uid = 10001;
  demo.ipNum = kStartingIpNum;
  demo.balance = kStartingIpNum;
  SandboxAccount child;
  child.username = "demo-child";
  child.email = "child@sandbox.test";
  child.loginPassword = "child-pass-26";
  child.proxyPassword = "child-pass-26";
  child.uid = 10002;
  // 1000 / 5 gives the sub-account 200 IPs; its balance keeps the default of 0.
  child.ipNum = kStartingIpNum / 5;
  child.isChild = true;
  return {{demo, child}};
}

SandboxAccountSettings SandboxAccountSettings::fromEnvironment() {
  SandboxAccountSettings settings = developmentDefaults();
  // Relies on developmentDefaults() listing the demo account first.
  SandboxAccount& demo = settings.accounts.front();
  if (auto password = environmentValue("QUENBY_SANDBOX_PASSWORD")) {
    demo.loginPassword = *password;
    demo.proxyPassword = *password;
  }
  if (auto ipNum = environmentValue("QUENBY_SANDBOX_IP_NUM")) {
    if (auto count = parseCount(*ipNum)) {
      demo.ipNum = *count;
      demo.balance = *count;
    } else {
      std::fputs("QUENBY_SANDBOX_IP_NUM ignored: it must be a non-negative decimal number\n", stderr);
    }
  }
  return settings;
}

const SandboxAccount* SandboxAccountSettings::find(const std::string& username) const {
  for (const auto& account : accounts) {
    if (account.username == username) return &account;
  }
  return nullptr;
}

SandboxAccount* SandboxAccountSettings::find(const std::string& username) {
  // as_const selects the const overload; without it this function would call itself forever.
  // Casting the const away is allowed because this object is not const here.
  return const_cast<SandboxAccount*>(std::as_const(*this).find(username));
}

const SandboxAccount* SandboxAccountSettings::findBySignIn(const std::string& emailOrUsername) const {
  // An account whose e-mail was left empty would otherwise match empty text.
  if (emailOrUsername.empty()) return nullptr;
  for (const auto& account : accounts) {
    if (equalIgnoringCase(account.email, emailOrUsername)) return &account;
  }
  return find(emailOrUsername);
}

}  // namespace sandbox
