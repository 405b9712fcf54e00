#pragma once
// The stand-in service's whole mutable data set: account balances and today lists, over the
// fixed line catalogue, and the static IPs with their packages. Thread-safe; every call copies
// in or out under one lock.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineCatalog.h"
#include "SandboxAccount.h"
#include "SandboxCipher.h"
#include "StaticStock.h"
#include "TodayEntry.h"

namespace sandbox {

// What the service has to say to the main window at the moment: whether an activity pop-up
// runs, which version reply the update check gets, and whether the caller's address counts
// as mainland China.
struct SandboxScenario {
  enum class Update {
    none,             // already the latest version
    optional,         // "force_update" "false"
    forced,           // "force_update" "true"
    forcedByOne,      // "force_update" "1"
    unspecified,      // no "force_update"
    withoutDownload,  // forced, with an empty "down_url"
  };
  bool popup = false;
  bool mainlandAddress = false;
  Update update = Update::none;

  // "none", "optional", "forced", "forced-1", "unspecified", "no-download"; nullopt otherwise.
  static std::optional<Update> updateNamed(std::string_view name);
};

class SandboxData {
 public:
  // forwardAddress: "host:port" of the upstream SOCKS5 exit that every line routes through.
  // staticStock null: a stock of its own.
  SandboxData(SandboxAccountSettings accounts, std::string cipherKey, std::string forwardAddress,
              std::shared_ptr<StaticStock> staticStock = nullptr);

  const SandboxCipher& cipher() const { return cipher_; }
  const LineCatalog& catalog() const { return catalog_; }
  const std::string& forwardAddress() const { return forwardAddress_; }
  StaticStock& staticStock() const { return *staticStock_; }

  std::optional<SandboxAccount> account(const std::string& username) const;
  // By e-mail address or user name, as the sign-in family sends it.
  std::optional<SandboxAccount> signInAccount(const std::string& emailOrUsername) const;
  // False for an unknown user name.
  bool setBalance(const std::string& username, std::int64_t ipNum, std::int64_t balance);

  // Remembers the entry (an sn already in the list is replaced in place). A new IP costs one
  // IP of the balance, as drawing a fresh IP does at the real service.
  void putToday(const std::string& username, TodayEntry entry);
  std::vector<TodayEntry> today(const std::string& username) const;
  // Drops the entries with these plain IPs; how many went.
  std::size_t removeToday(const std::string& username, const std::vector<std::string>& plainIps);

  SandboxScenario scenario() const;
  void setScenario(const SandboxScenario& scenario);

  // Back to the starting balances, empty today lists, the plain scenario and the static
  // stock's starting state.
  void reset();

 private:
  const SandboxAccountSettings initialAccounts_;
  const SandboxCipher cipher_;
  const std::string forwardAddress_;
  const LineCatalog catalog_;
  const std::shared_ptr<StaticStock> staticStock_;
  mutable std::mutex mutex_;
  SandboxAccountSettings accounts_;
  std::map<std::string, std::vector<TodayEntry>> todayLists_;
  SandboxScenario scenario_;
};

}  // namespace sandbox
