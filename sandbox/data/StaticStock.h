#pragma once
// The static half of the stand-in service's state: the packages each account bought (IPs left
// per country, ISP type and validity), the package the account made its active one, and the
// IPs taken. A taken IP belongs to its account until deleted; nobody else can take it, and it
// leaves the static list. A taken IP that went offline or that the service marks replaceable
// may be changed for another of its country; the old one is retired. Thread-safe; shared with the exit, which relays a static IP only for
// the account that holds it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "StaticCatalog.h"

namespace sandbox {

struct StaticPackage {
  std::int64_t id = 0;     // the account's package, as the client names it to set or renew it
  std::int64_t pakId = 0;  // the product
  int ispType = 2;
  std::string country;  // the country's name
  std::string pakName;
  std::int64_t balance = 0;  // IPs left
  std::int64_t expireDay = 0;
  std::int64_t isTop = 0;
};

struct StaticTake {
  std::int64_t id = 0;
  StaticLine line;
  std::int64_t createdAt = 0;  // Unix seconds
  std::int64_t expiresAt = 0;
  // The direct-connection credentials of the IP, plain here, brindle text on the wire.
  std::string account;
  std::string password;
  std::string remark;
  bool offline = false;      // the IP went down; it may be changed for another
  bool replaceable = false;  // the service offers a change although the IP is up
};

// What a test or the stand-in's operator sets on a taken IP; unset members stay.
struct TakeCondition {
  std::optional<bool> offline{};
  std::optional<bool> replaceable{};
  std::optional<std::int64_t> expiresAt{};
};

// The change types of a change: "offline" for an IP that went down, "online" for a
// replaceable one that is up.
inline constexpr const char* kChangeOffline = "offline";
inline constexpr const char* kChangeOnline = "online";

// Use types of a take: 1 takes a free IP of the static list, 2 takes again an IP the account holds.
constexpr int kTakeFromList = 1;
constexpr int kTakeAgain = 2;

class StaticStock {
 public:
  StaticStock() : catalog_(StaticCatalog::generate()) {}

  const StaticCatalog& catalog() const { return catalog_; }

  // Untaken IPs, in catalogue order; ispType 0 and an empty country do not filter.
  std::vector<StaticLine> freeLines(int ispType, const std::string& country) const;
  std::vector<StaticPackage> packages(const std::string& user) const;
  bool setActivePackage(const std::string& user, std::int64_t packageId);
  // For tests and the control route: false for an unknown package.
  bool setPackageBalance(const std::string& user, std::int64_t packageId, std::int64_t balance);

  // The take, or the refusal's message.
  std::variant<StaticTake, std::string> take(const std::string& user, const std::string& ip, int useType,
                                             std::int64_t now);
  std::vector<StaticTake> used(const std::string& user) const;
  // One IP of the account's package buys the used IP that package's days more, counted from
  // its end, or from now once it has run out. The renewed IP, or the refusal's message.
  std::variant<StaticTake, std::string> renew(const std::string& user, std::int64_t usedId, std::int64_t packageId,
                                              std::int64_t now);
  // False when the account holds no IP of that id; the IP goes back to the static list.
  bool release(const std::string& user, std::int64_t id);
  bool holds(const std::string& user, const std::string& ip) const;
  // The holder and the taken IP whose direct-connection user name this is (the first, should
  // two share one), as the exit checks a direct connection.
  std::optional<std::pair<std::string, StaticTake>> takeOfAccount(const std::string& account) const;
  // False when the account holds no IP of that id.
  bool setCondition(const std::string& user, std::int64_t id, const TakeCondition& condition);

  // New direct-connection credentials and remark of a taken IP, or the refusal's message.
  std::optional<std::string> setAccount(const std::string& user, std::int64_t id, const std::string& account,
                                        const std::string& password, const std::string& remark);
  // Exchanges an offline or replaceable IP for the free IP of serial number sn in the same
  // country: the record keeps its id, validity, credentials and remark; the old IP is retired
  // and never sold again. The new record, or the refusal's message.
  std::variant<StaticTake, std::string> change(const std::string& user, std::int64_t id, const std::string& sn,
                                               const std::string& type);

  void reset();

 private:
  std::vector<StaticPackage>& packagesOf(const std::string& user) const;
  StaticPackage* spendablePackage(const std::string& user, const StaticLine& line);
  StaticTake* heldTake(const std::string& user, std::int64_t id);
  const StaticLine* freeLineOf(const std::string& sn, const std::string& country) const;

  const StaticCatalog catalog_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::vector<StaticPackage>> packages_;
  std::map<std::string, std::int64_t> activePackage_;
  std::map<std::string, std::pair<std::string, StaticTake>> takes_;  // ip -> (user, take)
  std::set<std::string> retired_;  // IPs changed away, out of the stock for good
  std::int64_t nextTakeId_ = 1001;
};

}  // namespace sandbox
