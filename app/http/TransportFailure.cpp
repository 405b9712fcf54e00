#include "http/TransportFailure.h"

namespace app {
namespace {

bool isConnectionError(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

std::optional<NetError> transportFailureOf(const QNetworkReply& reply) {
  const bool hasStatus = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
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

}  // namespace app
