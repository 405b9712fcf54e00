#pragma once
// Who may call the extraction endpoints, which take no token and spend the balance. With LAN
// sharing off: programs on this machine over loopback, naming a loopback Host. Not the
// machine's own LAN address: a browser sends neither Origin nor Sec-Fetch-Site to a plain-http
// address that is not loopback, so any web page could spend through it. With LAN sharing on:
// this machine's addresses and the allow-list, naming one of this machine's addresses. Either
// way browsers are kept out as far as they tell: a page's request carries an Origin, a
// cross-site Sec-Fetch-Site or a Referer of another site, and a page that rebinds its own name
// to this machine still sends that name as Host.
#include <boost/asio/ip/address.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "newProxy/AccessRule.h"
#include "newProxy/api/ApiRouter.h"

namespace engine::extract {

inline constexpr const char* kRefusedCaller = "caller is not allowed to use the extraction endpoints";
inline constexpr const char* kRefusedNotLoopback =
    "caller is not on the loopback interface (other addresses only with LAN sharing on)";
inline constexpr const char* kRefusedExtractHost = "Host must name this machine by address, or localhost";
inline constexpr const char* kRefusedBrowser = "requests from web pages are not accepted";

// Host "name[:port]": localhost or an address of this machine (loopback included), with the
// port the call arrived on (80 when none is given).
bool isOwnHost(std::string_view host, std::uint16_t port, const std::vector<boost::asio::ip::address>& own);

// A Referer that is not a URL of the Host the request was sent to (another site, or text that
// names none).
bool refererNamesAnotherSite(std::string_view referer, std::string_view host);

api::RouteGate extractionGate(std::shared_ptr<const AccessRule> access, std::vector<boost::asio::ip::address> own,
                              bool lanSharing);

}  // namespace engine::extract
