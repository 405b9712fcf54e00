/*
 * Tests and encodes addresses by means of QUrl.
 */
#include "utils/WebAddress.h"

namespace app {

// The host test turns away "http:/path", which has a scheme only.
bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// For example, "a&b=c" becomes "a%26b%3Dc".
std::string percentEncoded(const std::string& value) {
  return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

}  // namespace app
