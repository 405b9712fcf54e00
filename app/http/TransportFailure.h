#pragma once
// Whether a finished reply failed as a connection, and which NetError that is. Errors that Qt
// derives from an HTTP status (4xx, 5xx) are replies, not failures: every status is accepted.
#include <QNetworkReply>

#include <optional>

#include "http/NetError.h"

namespace app {

// Nullopt for a reply that arrived whole; a connection dropped after the head (a body cut
// short) is a failure although it has a status.
std::optional<NetError> transportFailureOf(const QNetworkReply& reply);

// True when fewer bytes arrived than the head announced. Qt does not always report a close in
// the middle of a body: when the last bytes and the close come in one read, the reply can
// end without an error. A compressed body is measured after Qt has inflated it, so only a
// plain body is judged.
bool bodyCutShort(const QNetworkReply& reply, qsizetype received);

}  // namespace app
