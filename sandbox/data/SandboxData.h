#pragma once
// The stand-in service's whole mutable data set: account balances and today lists, over the
// fixed line catalogue. Thread-safe; every call copies in or out under one lock.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LineCatalog.h"
#include "SandboxAccount.h"
#include "SandboxCipher.h"
#include "TodayEntry.h"

namespace sandbox {

class SandboxData {
 public:
  // forwardAddress: "host:port" of the upstream SOCKS5 exit that every line routes through.
  SandboxData(SandboxAccountSettings accounts, std::string cipherKey, std::string forwardAddress);

  const SandboxCipher& cipher() const { return cipher_; }
  const LineCatalog& catalog() const { return catalog_; }
  const std::string& forwardAddress() const { return forwardAddress_; }

  std::optional<SandboxAccount> account(const std::string& username) const;
  // False for an unknown user name.
  bool setBalance(const std::string& username, std::int64_t ipNum, std::int64_t balance);

  // Remembers the entry (an sn already in the list is replaced in place). A new IP costs one
  // IP of the balance, as drawing a fresh IP does at the real service.
  void putToday(const std::string& username, TodayEntry entry);
  std::vector<TodayEntry> today(const std::string& username) const;

  // Back to the starting balances and empty today lists.
  void reset();

 private:
  const SandboxAccountSettings initialAccounts_;
  const SandboxCipher cipher_;
  const std::string forwardAddress_;
  const LineCatalog catalog_;
  mutable std::mutex mutex_;
  SandboxAccountSettings accounts_;
  std::map<std::string, std::vector<TodayEntry>> todayLists_;
};

}  // namespace sandbox
