#pragma once
// Addresses that may be opened in a browser or called over HTTP: http and https only, so a
// text from the service or the user never starts another program or reads a local file.
#include <QUrl>

#include <string>

namespace app {

// A valid http or https address with a host.
bool isWebAddress(const QUrl& url);

// A value for a query: every byte but letters, digits and "-._~" as %XX, so it cannot end its
// parameter, start another or close a quote around the address.
std::string percentEncoded(const std::string& value);

}  // namespace app
