/*
 * Decides whether a peer address may connect, by checks that go from local to foreign: loopback,
 * own addresses, the sharing switch, then the allow-list. Every address is first brought to one
 * form, v4-mapped ones as IPv4, so that a caller on a dual-stack socket compares equal to a plain
 * IPv4 entry. The own addresses are fixed at construction; a later change of interfaces is not
 * seen by an existing rule.
 */
#include "newProxy/AccessRule.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

boost::asio::ip::address unmapped(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

bool inNetwork(const boost::asio::ip::address& peer, const AllowedNetwork& network) {
  if (const auto* v4 = std::get_if<boost::asio::ip::network_v4>(&network)) {
    if (!peer.is_v4()) return false;
    // is_subnet_of accepts only a strictly smaller network, so a /32 is no subnet of a /32. The
    // comparison of addresses covers a single-host entry such as 10.0.0.7.
    return boost::asio::ip::network_v4(peer.to_v4(), 32).is_subnet_of(*v4) || v4->address() == peer.to_v4();
  }
  const auto& v6 = std::get<boost::asio::ip::network_v6>(network);
  if (!peer.is_v6()) return false;
  return boost::asio::ip::network_v6(peer.to_v6(), 128).is_subnet_of(v6) || v6.address() == peer.to_v6();
}

}  // namespace

AccessRule::AccessRule(const EngineSettings& settings, std::vector<boost::asio::ip::address> ownAddresses)
    : lanSharing_(settings.lanSharing), allowList_(settings.lanAllowList), own_(std::move(ownAddresses)) {
  for (auto& address : own_) address = unmapped(address);
}

std::vector<boost::asio::ip::address> AccessRule::machineAddresses() {
  std::vector<boost::asio::ip::address> addresses;
  ifaddrs* list = nullptr;
  // On failure the list is empty, and a rule built from it knows only loopback as local.
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface without an address is listed with a null pointer.
    if (entry->ifa_addr == nullptr) continue;
    if (entry->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      boost::asio::ip::address_v4::bytes_type bytes;
      // sin_addr is in network byte order, the same order bytes_type uses, so no swap is needed.
      std::memcpy(bytes.data(), &in->sin_addr, bytes.size());
      addresses.emplace_back(boost::asio::ip::address_v4(bytes));
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      boost::asio::ip::address_v6::bytes_type bytes;
      std::memcpy(bytes.data(), &in6->sin6_addr, bytes.size());
      addresses.emplace_back(boost::asio::ip::address_v6(bytes, in6->sin6_scope_id));
    }
  }
  freeifaddrs(list);
  return addresses;
}

bool AccessRule::allows(const boost::asio::ip::address& peerAddress) const {
  const auto peer = unmapped(peerAddress);
  if (peer.is_loopback()) return true;
  const auto sameAddress = [&](const boost::asio::ip::address& own) {
    // Compared by bytes because address equality includes the scope id, which may differ between
    // the interface list and the peer.
    if (own.is_v6() && peer.is_v6()) return own.to_v6().to_bytes() == peer.to_v6().to_bytes();
    return own == peer;
  };
  if (std::any_of(own_.begin(), own_.end(), sameAddress)) return true;
  if (!lanSharing_) return false;
  // With sharing on, an empty list means no restriction, not that nobody is allowed.
  if (allowList_.empty()) return true;
  return std::any_of(allowList_.begin(), allowList_.end(),
                     [&](const AllowedNetwork& network) { return inNetwork(peer, network); });
}

}  // namespace engine
