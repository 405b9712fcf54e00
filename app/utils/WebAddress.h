#pragma once
// Addresses that may be opened in a browser or called over HTTP: http and https only, so a
// text from the service or the user never starts another program or reads a local file.
#include <QUrl>

namespace app {

// A valid http or https address with a host.
bool isWebAddress(const QUrl& url);

}  // namespace app
