#include "pages/home/controller/EngineApiClient.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "http/HttpRequest.h"
#include "http/TransportFailure.h"
#include "plugin/EngineApiAccess.h"

namespace app {

EngineApiClient::EngineApiClient(const EngineApiAccess* access, QObject* parent) : QObject(parent), access_(access) {
  // The engine lives in this process: no proxy of the desktop may stand in between.
  manager_.setProxy(QNetworkProxy::NoProxy);
}

void EngineApiClient::post(const std::string& path, const std::optional<FormData>& form, Done done, int timeoutMs) {
  const int port = access_ ? access_->apiPort() : 0;
  if (port <= 0) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt, NetError::unknown()); });
    return;
  }
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromStdString(path))));
  const HttpClientSettings& settings = HttpRequest::settings();
  for (const auto& [name, value] : commonHeaders(settings.config, settings.identity, false)) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  request.setRawHeader(kTokenHeader, access_->apiToken().toUtf8());
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  QNetworkReply* reply = manager_.post(request, form ? encodeForm(*form) : QByteArray());
  // The whole call is bounded, not each silence: the engine sends nothing while it checks a line.
  auto* limit = new QTimer(reply);
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, reply, [reply] {
    reply->setProperty("timedOut", true);
    reply->abort();
  });
  limit->start(timeoutMs);
  connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
    reply->deleteLater();
    if (reply->property("timedOut").toBool()) return done(std::nullopt, NetError::timedOut());
    if (const auto failure = transportFailureOf(*reply)) return done(std::nullopt, *failure);
    done(reply->readAll().toStdString(), {});
  });
}

}  // namespace app
