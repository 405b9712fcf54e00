#pragma once
// Who may call the extraction endpoints: programs on this machine (loopback or its own
// addresses), other machines only with LAN sharing on. Browsers are kept out: a page's request
// carries an Origin or a cross-site Sec-Fetch-Site, and a page that rebinds its own name to
// this machine still sends that name as Host.
#include <boost/asio/ip/address.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "newProxy/AccessRule.h"
#include "newProxy/api/ApiRouter.h"

namespace engine::extract {

inline constexpr const char* kRefusedCaller = "caller is not allowed to use the extraction endpoints";
inline constexpr const char* kRefusedExtractHost = "Host must name this machine by address, or localhost";
inline constexpr const char* kRefusedBrowser = "requests from web pages are not accepted";

// Host "name[:port]": localhost or an address of this machine (loopback included), with the
// port the call arrived on (80 when none is given).
bool isOwnHost(std::string_view host, std::uint16_t port, const std::vector<boost::asio::ip::address>& own);

api::RouteGate extractionGate(std::shared_ptr<const AccessRule> access, std::vector<boost::asio::ip::address> own);

}  // namespace engine::extract
