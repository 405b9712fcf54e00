/*
 * Posts form calls to the engine on loopback and reports each outcome through the caller's
 * callback. post builds the request and starts one deadline, then send makes the attempt and,
 * after a 503, may schedule itself once more. Both attempts share the same Call, so the retry gets
 * only the time that is left.
 */
#include "pages/home/controller/EngineApiClient.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "http/HttpRequest.h"
#include "http/TransportFailure.h"
#include "plugin/EngineApiAccess.h"

namespace app {

namespace {

constexpr int kUnavailable = 503;

// The wait a 503's Retry-After asks for, in milliseconds: its seconds, or a second when it
// gives none this client reads (a date).
qint64 retryAfterMs(const QNetworkReply& reply) {
  bool isNumber = false;
  const qint64 seconds = reply.rawHeader("Retry-After").trimmed().toLongLong(&isNumber);
  // A negative number, or one of a million seconds or more, also falls back to one second; the
  // bound keeps the milliseconds within the int that the retry timer takes.
  return isNumber && seconds >= 0 && seconds < 1000000 ? seconds * 1000 : 1000;
}

}  // namespace

struct EngineApiClient::Call {
  QNetworkRequest request;
  QByteArray body;
  Done done;
  QDeadlineTimer deadline;
};

EngineApiClient::EngineApiClient(const EngineApiAccess* access, QObject* parent) : QObject(parent), access_(access) {
  // The engine lives in this process: no proxy of the desktop may stand in between.
  manager_.setProxy(QNetworkProxy::NoProxy);
}

void EngineApiClient::post(const std::string& path, const std::optional<FormData>& form, Done done, int timeoutMs) {
  const int port = access_ ? access_->apiPort() : 0;
  if (port <= 0) {
    // Deferred to the event loop so that done never runs inside post, just as with a real reply.
    // With this as context, it is dropped if the client is destroyed first.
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
  send(std::make_shared<Call>(Call{request, form ? encodeForm(*form) : QByteArray(), std::move(done),
                                   QDeadlineTimer(timeoutMs)}),
       true);
}

void EngineApiClient::send(std::shared_ptr<Call> call, bool mayRetry) {
  QNetworkReply* reply = manager_.post(call->request, call->body);
  // The whole call is bounded, not each silence: the engine sends nothing while it checks a line.
  auto* limit = new QTimer(reply);
  // The timer is a child of the reply, so it goes with it and cannot fire for a finished call that
  // has been deleted.
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, reply, [reply] {
    // Marked before the abort, because abort emits finished at once and the handler must tell a
    // time-out from other transport failures.
    reply->setProperty("timedOut", true);
    reply->abort();
  });
  limit->start(static_cast<int>(call->deadline.remainingTime()));
  connect(reply, &QNetworkReply::finished, this, [this, reply, call = std::move(call), mayRetry]() mutable {
    reply->deleteLater();
    if (reply->property("timedOut").toBool()) return call->done(std::nullopt, NetError::timedOut());
    if (const auto failure = transportFailureOf(*reply)) return call->done(std::nullopt, *failure);
    const qint64 wait = retryAfterMs(*reply);
    // With 20000 ms left, a Retry-After of 1 waits 1000 ms and tries again; with 2000 ms left, a
    // Retry-After of 5 does not fit, and the 503's body goes to the caller.
    if (mayRetry && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == kUnavailable &&
        wait < call->deadline.remainingTime()) {
      // A coarse timer may fire slightly early, before the wait the engine asked for.
      QTimer::singleShot(static_cast<int>(wait), Qt::PreciseTimer, this,
                         [this, call = std::move(call)] { send(call, false); });
      return;
    }
    call->done(reply->readAll().toStdString(), {});
  });
}

}  // namespace app
