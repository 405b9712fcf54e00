#pragma once
// Small text and network helpers the screens share.
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// The text with a zero-width space after every character (a surrogate pair stays whole), so a
// narrow table cell can wrap it anywhere. The empty text comes back unchanged.
QString breakWord(const QString& text);

struct InterfaceAddresses {
  QString name;
  QList<QHostAddress> addresses;  // in the order the system lists them
};

struct DeviceIpResult {
  std::optional<QString> address;  // nullopt: the chosen interface has no IPv4 address
  QString error;                   // set when no interface is left to choose
  bool failed() const { return !error.isEmpty(); }
};

// The first IPv4 address of the first interface that has an address other than loopback or
// link-local: local API links must name an address that other programs can reach.
DeviceIpResult pickDeviceIP(const QList<InterfaceAddresses>& interfaces);
// pickDeviceIP over this machine's interfaces.
DeviceIpResult getDeviceIP();

}  // namespace app
