/*
 * Reads the machine id from the first file that holds one and turns it into a GUID-shaped text
 * through a one-way hash.
 */
#include "utils/store/DeviceIdentifier.h"

#include <QCryptographicHash>
#include <QFile>

namespace app {

std::optional<std::string> readMachineId(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened or is blank is passed over, not reported.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray id = file.readAll().trimmed();
    if (!id.isEmpty()) return id.toStdString();
  }
  return std::nullopt;
}

std::string deviceIdentifierFor(const std::string& machineId) {
  // Changing this prefix would change each identifier derived afterwards.
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray("quenby-s5-proxy device identifier\n") + QByteArray::fromStdString(machineId),
      QCryptographicHash::Sha256);
  // 16 of the 32 digest bytes give 32 digits, cut at 8, 12, 16 and 20.
  const std::string hex = digest.left(16).toHex().toUpper().toStdString();
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

}  // namespace app
