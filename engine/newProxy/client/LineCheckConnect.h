#pragma once
// The step every line check starts with: log in at the line's upstream with the check form of
// the user name and connect to the target.
#include "LineCheck.h"

#include "utils/Socks5Client.h"

namespace engine {

struct UpstreamConnect {
  sps::Socks5Dial dial;  // dial.socket set on success, dial.error otherwise
  std::string userName;
};

boost::asio::awaitable<UpstreamConnect> connectThroughLine(const Auth& auth, const std::string& user,
                                                           const std::string& password, const std::string& target,
                                                           const Session& session,
                                                           const LineCheckSettings& settings);

}  // namespace engine
