#pragma once
// The candidate chosen in the change list, as its two confirmation dialogs carry it.
#include <string>

namespace app {

struct LongChangeIpChoice {
  std::string maskedIp;   // the candidate's IP as the list shows it
  std::string usedId;     // the used IP's id, decimal text
  std::string sn;         // the candidate's serial number as the list gave it
  std::string type;       // "offline" or "online"
  std::string port;       // the local port that relayed the current IP when chosen; "" for none
  std::string currentIp;  // the used IP now
};

}  // namespace app
