/*
 * Makes long text wrappable and finds this machine's IPv4 address. getDeviceIP() only gathers the
 * system's interfaces; the choice is made in pickDeviceIP(), which works on plain lists and so can
 * be tested without a network.
 */
#include "utils/Macro.h"

#include <QNetworkInterface>

#include <algorithm>

namespace app {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

bool counts(const QHostAddress& address) { return !address.isLoopback() && !address.isLinkLocal(); }

}  // namespace

QString breakWord(const QString& text) {
  QString out;
  // Enough for the longest result, one space for each UTF-16 unit: "ab" needs four.
  out.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    out += text[i];
    const bool pairContinues = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pairContinues) out += text[++i];
    out += kZeroWidthSpace;
  }
  return out;
}

DeviceIpResult pickDeviceIP(const QList<InterfaceAddresses>& interfaces) {
  for (const InterfaceAddresses& candidate : interfaces) {
    const auto& addresses = candidate.addresses;
    // An interface with no addresses is skipped too, because none_of is true for an empty list.
    if (std::none_of(addresses.begin(), addresses.end(), counts)) continue;
    for (const QHostAddress& address : addresses) {
      if (counts(address) && address.protocol() == QAbstractSocket::IPv4Protocol) return {address.toString(), {}};
    }
    // The search ends at the first usable interface even when it has only IPv6: no address, but no
    // error either.
    return {std::nullopt, {}};
  }
  return {std::nullopt, QStringLiteral("no network interface with a usable address")};
}

DeviceIpResult getDeviceIP() {
  QList<InterfaceAddresses> interfaces;
  for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
    InterfaceAddresses entry{networkInterface.name(), {}};
    for (const QNetworkAddressEntry& address : networkInterface.addressEntries()) entry.addresses.append(address.ip());
    interfaces.append(std::move(entry));
  }
  return pickDeviceIP(interfaces);
}

}  // namespace app
