/*
 * Sorts a finished reply by its Qt error code and by whether an HTTP status arrived; a separate
 * check compares body lengths.
 */
#include "http/TransportFailure.h"

namespace app {
namespace {

bool isConnectionError(QNetworkReply::NetworkError error) {
  // The range spans Qt's connection and proxy errors; content errors, such as the one for a 404,
  // start at ContentAccessDenied.
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

std::optional<NetError> transportFailureOf(const QNetworkReply& reply) {
  const bool hasStatus = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  // A 404 has a status and passes; a reply without a status is a failure even with NoError, which
  // ends as unknown.
  if (hasStatus && !isConnectionError(reply.error())) return std::nullopt;
  switch (reply.error()) {
    case QNetworkReply::TimeoutError:
      return NetError::timedOut();
    case QNetworkReply::OperationCanceledError:
      return NetError::cancelled();
    default:
      return NetError::unknown();
  }
}

bool bodyCutShort(const QNetworkReply& reply, qsizetype received) {
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  if (!encoding.isEmpty() && encoding != "identity") return false;
  bool known = false;
  // Without a usable Content-Length, known is false; 100 announced and 60 received gives true.
  const qlonglong announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
  return known && received < announced;
}

}  // namespace app
