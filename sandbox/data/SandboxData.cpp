/*
 * Keeps the accounts, today lists and scenario behind one mutex and hands out copies, so a caller
 * never holds a pointer into data that another thread may change. The cipher, catalogue and
 * forward address are const after construction and are read without the lock. A pristine copy of
 * the accounts is kept beside the working one, and reset() restores from it.
 */
#include "SandboxData.h"

#include <algorithm>
#include <utility>

namespace sandbox {

// Members are initialised in the order of their declaration, so initialAccounts_ is copied before
// accounts_ takes the parameter by move. Declaring accounts_ first would leave the pristine copy
// to be made from a moved-from value.
SandboxData::SandboxData(SandboxAccountSettings accounts, std::string cipherKey, std::string forwardAddress,
                         std::shared_ptr<StaticStock> staticStock)
    : initialAccounts_(accounts),
      cipher_(std::move(cipherKey)),
      forwardAddress_(std::move(forwardAddress)),
      catalog_(LineCatalog::generate()),
      staticStock_(staticStock ? std::move(staticStock) : std::make_shared<StaticStock>()),
      accounts_(std::move(accounts)) {}

std::optional<SandboxAccount> SandboxData::account(const std::string& username) const {
  std::lock_guard lock(mutex_);
  if (const SandboxAccount* found = accounts_.find(username)) return *found;
  return std::nullopt;
}

std::optional<SandboxAccount> SandboxData::signInAccount(const std::string& emailOrUsername) const {
  std::lock_guard lock(mutex_);
  if (const SandboxAccount* found = accounts_.findBySignIn(emailOrUsername)) return *found;
  return std::nullopt;
}

bool SandboxData::setBalance(const std::string& username, std::int64_t ipNum, std::int64_t balance) {
  std::lock_guard lock(mutex_);
  SandboxAccount* found = accounts_.find(username);
  if (found == nullptr) return false;
  found->ipNum = ipNum;
  found->balance = balance;
  return true;
}

void SandboxData::putToday(const std::string& username, TodayEntry entry) {
  std::lock_guard lock(mutex_);
  auto& list = todayLists_[username];
  // The sn identifies a line within a user's list. Finding it again updates the entry and returns
  // before the charge below, so repeating a draw costs nothing.
  auto same = std::find_if(list.begin(), list.end(), [&](const TodayEntry& e) { return e.line.sn == entry.line.sn; });
  if (same != list.end()) {
    *same = std::move(entry);
    return;
  }
  list.push_back(std::move(entry));
  // An unknown user name still gets a today list, but there is no account to charge.
  if (SandboxAccount* account = accounts_.find(username)) {
    // Both counts drop together and stop at 0: 1000 and 1000 become 999 and 999, while 200 and 0
    // become 199 and 0.
    account->ipNum = std::max<std::int64_t>(0, account->ipNum - 1);
    account->balance = std::max<std::int64_t>(0, account->balance - 1);
  }
}

// The count is of entries removed, not of addresses asked for, so repeated or unknown IPs do not
// raise it. Removal gives nothing back to the balance.
std::size_t SandboxData::removeToday(const std::string& username, const std::vector<std::string>& plainIps) {
  std::lock_guard lock(mutex_);
  auto& list = todayLists_[username];
  const auto before = list.size();
  std::erase_if(list, [&](const TodayEntry& e) {
    return std::find(plainIps.begin(), plainIps.end(), e.line.ip) != plainIps.end();
  });
  return before - list.size();
}

std::vector<TodayEntry> SandboxData::today(const std::string& username) const {
  std::lock_guard lock(mutex_);
  auto found = todayLists_.find(username);
  if (found == todayLists_.end()) return {};
  return found->second;
}

SandboxScenario SandboxData::scenario() const {
  std::lock_guard lock(mutex_);
  return scenario_;
}

void SandboxData::setScenario(const SandboxScenario& scenario) {
  std::lock_guard lock(mutex_);
  scenario_ = scenario;
}

// A stock passed in by the caller is shared, so its other holders see this reset too.
void SandboxData::reset() {
  std::lock_guard lock(mutex_);
  accounts_ = initialAccounts_;
  todayLists_.clear();
  staticStock_->reset();
  scenario_ = {};
}

// Names must match exactly, including letter case.
std::optional<SandboxScenario::Update> SandboxScenario::updateNamed(std::string_view name) {
  using U = Update;
  static const std::pair<std::string_view, U> names[] = {
      {"none", U::none},          {"optional", U::optional},       {"forced", U::forced},
      {"forced-1", U::forcedByOne}, {"unspecified", U::unspecified}, {"no-download", U::withoutDownload}};
  for (const auto& [each, value] : names) {
    if (each == name) return value;
  }
  return std::nullopt;
}

}  // namespace sandbox
