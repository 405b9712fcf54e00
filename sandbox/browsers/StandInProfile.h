#pragma once
// One profile ("window") of a stand-in anti-detect browser, as that browser keeps it: its key,
// number, group, name and remark, the proxy it was last given, and whether it is open.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SandboxRecord.h"

namespace sandbox {

struct StandInProxy {
  std::string type = "noproxy";  // "noproxy" or "socks5"
  std::string host;
  std::string port;  // as the update sent it
};

struct StandInProfile {
  std::string key;                    // BitBrowser's "id", AdsPower's "user_id"
  std::optional<std::int64_t> seq;    // BitBrowser's number
  std::string serialNumber;           // AdsPower's number
  std::string name;
  std::string group;
  std::optional<std::string> remark;  // absent for some profiles, as users leave it empty
  StandInProxy proxy;
  bool open = false;
  // The proxy argument the running headless browser was started with, empty without one.
  std::string openedWithProxy;
};

// The deterministic profiles of a browser: BitBrowser 6, AdsPower 120 (more than one page).
std::vector<StandInProfile> standInProfiles(ApiServer browser);
std::vector<StandInProfile> standInProfiles(ApiServer browser, std::size_t count);

}  // namespace sandbox
