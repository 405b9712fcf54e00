/*
 * Keeps the stock of static IPs in memory: the fixed catalogue says what exists, and takes_ and
 * retired_ say which of it is no longer free. A take spends a package and adds an entry to takes_;
 * release removes that entry, while change moves it to another IP and retires the old one. Each
 * public method that touches the mutable state locks mutex_ once and returns copies. The private
 * helpers expect the lock to be held already and must not lock it again, since the mutex is not
 * recursive.
 */
#include "StaticStock.h"

#include <algorithm>

#include "LineCatalog.h"

namespace sandbox {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Every account starts with the same packages: some with IPs left, some used up, in every
// ISP type, so each country choice, the preferred package and the empty choices all occur.
std::vector<StaticPackage> startingPackages() {
  // The first digit of each id here equals the ISP type. The country text must equal the
  // catalogue's name exactly, because spendablePackage and renew compare it with ==.
  return {
      {101, 1, 1, "Japan", "30 Days", 2, 30, 1},
      {102, 2, 1, "United States", "7 Days", 1, 7, 0},
      {201, 1, 2, "United States", "30 Days", 3, 30, 1},
      {202, 3, 2, "United States", "90 Days", 0, 90, 0},
      {203, 1, 2, "United Kingdom", "30 Days", 1, 30, 1},
      {204, 1, 2, "Germany", "30 Days", 0, 30, 1},
      {301, 1, 3, "Brazil", "30 Days", 1, 30, 1},
      {302, 2, 3, "Japan", "7 Days", 0, 7, 0},
  };
}

// Deterministic, so a test can predict them; they only have to look like credentials.
std::string credentialPassword(std::int64_t id) {
  static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string password;
  std::uint64_t state = static_cast<std::uint64_t>(id) * 2654435761u + 97;
  for (int i = 0; i < 12; ++i) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The higher bits are used because the low bits of such a generator repeat quickly; the - 1
    // keeps the terminating zero out of the choice.
    password.push_back(kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)]);
  }
  return password;
}

}  // namespace

// An account comes into being on first mention, even by a read, which is why packages_ is mutable.
// The reference survives the arrival of other accounts, as map nodes do not move, but not reset().
std::vector<StaticPackage>& StaticStock::packagesOf(const std::string& user) const {
  auto found = packages_.find(user);
  if (found == packages_.end()) found = packages_.emplace(user, startingPackages()).first;
  return found->second;
}

std::vector<StaticLine> StaticStock::freeLines(int ispType, const std::string& country) const {
  std::lock_guard lock(mutex_);
  std::vector<StaticLine> lines;
  for (const auto& line : catalog_.lines()) {
    if (takes_.count(line.ip) || retired_.count(line.ip)) continue;
    if (ispType > 0 && line.ispType != ispType) continue;
    // The country may be given as name or code, so "United States" and "US" select the same lines.
    if (!country.empty() && !sameLocationName(country, line.country) && !sameLocationName(country, line.code)) continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<StaticPackage> StaticStock::packages(const std::string& user) const {
  std::lock_guard lock(mutex_);
  return packagesOf(user);
}

bool StaticStock::setActivePackage(const std::string& user, std::int64_t packageId) {
  std::lock_guard lock(mutex_);
  const auto& owned = packagesOf(user);
  // Checked against the account's own packages, so a refused id leaves the previous choice in
  // place.
  if (std::none_of(owned.begin(), owned.end(), [&](const auto& p) { return p.id == packageId; })) return false;
  activePackage_[user] = packageId;
  return true;
}

bool StaticStock::setPackageBalance(const std::string& user, std::int64_t packageId, std::int64_t balance) {
  std::lock_guard lock(mutex_);
  for (auto& package : packagesOf(user)) {
    if (package.id != packageId) continue;
    package.balance = balance;
    return true;
  }
  return false;
}

// The active package when it sells this IP's country and type and has IPs left, else the
// first such package that does.
StaticPackage* StaticStock::spendablePackage(const std::string& user, const StaticLine& line) {
  auto& owned = packagesOf(user);
  const auto sells = [&](const StaticPackage& p) {
    return p.ispType == line.ispType && p.country == line.country && p.balance > 0;
  };
  const auto active = activePackage_.find(user);
  if (active != activePackage_.end()) {
    for (auto& package : owned) {
      if (package.id == active->second && sells(package)) return &package;
    }
  }
  const auto first = std::find_if(owned.begin(), owned.end(), sells);
  return first == owned.end() ? nullptr : &*first;
}

std::variant<StaticTake, std::string> StaticStock::take(const std::string& user, const std::string& ip, int useType,
                                                        std::int64_t now) {
  std::lock_guard lock(mutex_);
  const auto taken = takes_.find(ip);
  // Handled before the catalogue and balance checks: taking again returns the stored record and
  // spends nothing. Another account's IP gets the same answer as one nobody holds.
  if (useType == kTakeAgain) {
    if (taken == takes_.end() || taken->second.first != user) return std::string("IP does not exist");
    return taken->second.second;
  }
  if (useType != kTakeFromList) return std::string("Invalid use type");
  const StaticLine* line = catalog_.findByIp(ip);
  // A retired IP is still in the catalogue, so it has to be turned away here.
  if (line == nullptr || retired_.count(ip)) return std::string("IP does not exist");
  if (taken != takes_.end()) return std::string("The IP has been sold out, please choose another one");
  StaticPackage* package = spendablePackage(user, *line);
  if (package == nullptr) return std::string("Insufficient static IP balance, please recharge");
  // The refusals all lie above this line, so a refused take costs no balance.
  --package->balance;
  StaticTake record;
  record.id = nextTakeId_++;
  record.line = *line;
  record.createdAt = now;
  // A 30-day package adds 30 * 86400 = 2592000 seconds to now.
  record.expiresAt = now + package->expireDay * kSecondsPerDay;
  // For "demo" and the first id, 1001, this gives "demost1001".
  record.account = user + "st" + std::to_string(record.id);
  record.password = credentialPassword(record.id);
  takes_.emplace(ip, std::make_pair(user, record));
  return record;
}

std::vector<StaticTake> StaticStock::used(const std::string& user) const {
  std::lock_guard lock(mutex_);
  std::vector<StaticTake> list;
  for (const auto& [ip, held] : takes_) {
    if (held.first == user) list.push_back(held.second);
  }
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return list;
}

// Scans because takes_ is keyed by IP, not by id. The user must match as well, so an account
// cannot reach another's take. The pointer is good until that entry is erased.
StaticTake* StaticStock::heldTake(const std::string& user, std::int64_t id) {
  for (auto& [ip, held] : takes_) {
    if (held.first == user && held.second.id == id) return &held.second;
  }
  return nullptr;
}

std::variant<StaticTake, std::string> StaticStock::renew(const std::string& user, std::int64_t usedId,
                                                         std::int64_t packageId, std::int64_t now) {
  std::lock_guard lock(mutex_);
  StaticTake* take = heldTake(user, usedId);
  if (take == nullptr) return std::string("IP does not exist");
  auto& owned = packagesOf(user);
  const auto package = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.id == packageId; });
  if (package == owned.end()) return std::string("Package does not exist");
  if (package->country != take->line.country) return std::string("The package is not for the country of this IP");
  if (package->balance < 1) return std::string("Insufficient static IP balance, please recharge");
  --package->balance;
  // A take that ends 30 days from now and gets a 30-day package ends in 60 days; one that has
  // already ended gets 30 days from now, so the gap is not charged.
  take->expiresAt = std::max(take->expiresAt, now) + package->expireDay * kSecondsPerDay;
  return *take;
}

// Only the take goes; the IP spent from the package is not given back to its balance.
bool StaticStock::release(const std::string& user, std::int64_t id) {
  std::lock_guard lock(mutex_);
  for (auto it = takes_.begin(); it != takes_.end(); ++it) {
    if (it->second.first == user && it->second.second.id == id) {
      takes_.erase(it);
      // Returning at once matters, as erase has invalidated the iterator.
      return true;
    }
  }
  return false;
}

bool StaticStock::holds(const std::string& user, const std::string& ip) const {
  std::lock_guard lock(mutex_);
  const auto taken = takes_.find(ip);
  return taken != takes_.end() && taken->second.first == user;
}

std::optional<std::pair<std::string, StaticTake>> StaticStock::takeOfAccount(const std::string& account) const {
  std::lock_guard lock(mutex_);
  for (const auto& [ip, held] : takes_) {
    // Copies the pair, so the caller can read it after the lock is gone.
    if (held.second.account == account) return held;
  }
  return std::nullopt;
}

bool StaticStock::setCondition(const std::string& user, std::int64_t id, const TakeCondition& condition) {
  std::lock_guard lock(mutex_);
  StaticTake* take = heldTake(user, id);
  if (take == nullptr) return false;
  // Tests whether a value was given, not what it is: an explicit false clears the flag.
  if (condition.offline) take->offline = *condition.offline;
  if (condition.replaceable) take->replaceable = *condition.replaceable;
  if (condition.expiresAt) take->expiresAt = *condition.expiresAt;
  return true;
}

std::optional<std::string> StaticStock::setAccount(const std::string& user, std::int64_t id, const std::string& account,
                                                   const std::string& password, const std::string& remark) {
  std::lock_guard lock(mutex_);
  StaticTake* take = heldTake(user, id);
  if (take == nullptr) return std::string("IP does not exist");
  if (account.empty() || password.empty()) return std::string("Username and password cannot be empty");
  take->account = account;
  take->password = password;
  take->remark = remark;
  return std::nullopt;
}

// Unlike freeLines, this needs the exact country name. Serial numbers are unique in the catalogue,
// so one match settles the answer, taken or not. The pointer leads into the constant catalogue and
// outlives changes to takes_.
const StaticLine* StaticStock::freeLineOf(const std::string& sn, const std::string& country) const {
  for (const auto& line : catalog_.lines()) {
    if (line.sn != sn || line.country != country) continue;
    if (takes_.count(line.ip) || retired_.count(line.ip)) return nullptr;
    return &line;
  }
  return nullptr;
}

std::variant<StaticTake, std::string> StaticStock::change(const std::string& user, std::int64_t id,
                                                          const std::string& sn, const std::string& type) {
  std::lock_guard lock(mutex_);
  StaticTake* take = heldTake(user, id);
  if (take == nullptr) return std::string("IP does not exist");
  if (type != kChangeOffline && type != kChangeOnline) return std::string("Invalid change type");
  // An offline IP changes only with "offline", even if it is also replaceable; "online" needs it
  // to be up and replaceable.
  const bool allowed = type == kChangeOffline ? take->offline : !take->offline && take->replaceable;
  if (!allowed) return std::string("This IP cannot be changed");
  const StaticLine* next = freeLineOf(sn, take->line.country);
  if (next == nullptr) return std::string("No IP is left to change to, please refresh the list");
  // The record and its old IP are copied first because take points into the map entry that is
  // erased below.
  StaticTake changed = *take;
  changed.line = *next;
  changed.offline = false;
  changed.replaceable = false;
  const std::string old = take->line.ip;
  takes_.erase(old);
  retired_.insert(old);
  takes_.emplace(changed.line.ip, std::make_pair(user, changed));
  return changed;
}

void StaticStock::reset() {
  std::lock_guard lock(mutex_);
  packages_.clear();
  activePackage_.clear();
  takes_.clear();
  retired_.clear();
  // Ids start over, so the same takes after a reset get the same ids and generated credentials.
  nextTakeId_ = 1001;
}

}  // namespace sandbox
