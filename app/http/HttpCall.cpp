#include "http/HttpCall.h"

#include <boost/json/parse.hpp>

#include <QCoreApplication>
#include <QNetworkRequest>

#include "http/RequestApi.h"
#include "http/TransportFailure.h"

namespace app {
namespace {

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

ReplyData replyData(const QByteArray& body, const QString& contentType) {
  if (body.isEmpty()) return std::monostate{};
  std::string text = body.toStdString();
  if (contentType.contains("json", Qt::CaseInsensitive)) {
    boost::system::error_code error;
    auto value = boost::json::parse(text, error);
    if (!error) return value;
  }
  return text;
}

}  // namespace

void HttpCall::start(Outgoing outgoing, QObject* owner, Finished finished) {
  // Without an owner of its own, the application object owns it, so a call still in flight at
  // quit is aborted while Qt's network machinery is alive, not torn down under it at exit.
  auto* call = new HttpCall(std::move(outgoing), std::move(finished), owner ? owner : QCoreApplication::instance());
  call->send();
}

HttpCall::HttpCall(Outgoing outgoing, Finished finished, QObject* owner)
    : QObject(owner), outgoing_(std::move(outgoing)), firstUrl_(outgoing_.url), finished_(std::move(finished)) {
  idle_.setSingleShot(true);
  idle_.setInterval(outgoing_.timeoutMs);
  connect(&idle_, &QTimer::timeout, this, &HttpCall::onTimeout);
}

HttpCall::~HttpCall() {
  // Gone with its owner: the reply must not finish into this half-destroyed call.
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
}

void HttpCall::send() {
  const HttpClientSettings& settings = HttpRequest::settings();
  QNetworkRequest request(outgoing_.url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setSslConfiguration(settings.ssl);
  // The account's headers go to the service's own origins only, and not after a redirect
  // has left the origin the call was made to.
  const bool sameOrigin = RequestApi::sameOrigin(outgoing_.url, firstUrl_);
  const bool forService = RequestApi::isServiceOrigin(firstUrl_) && sameOrigin;
  for (const auto& [name, value] : commonHeaders(settings.config, settings.identity, forService)) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  // A call's own headers (a local API's key) are meant for the address it was made to.
  if (sameOrigin) {
    for (const auto& [name, value] : outgoing_.extraHeaders) {
      request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
  }
  if (outgoing_.verb == "POST") request.setHeader(QNetworkRequest::ContentTypeHeader, outgoing_.contentType);
  reply_ = outgoing_.verb == "POST" ? manager_.post(request, outgoing_.body) : manager_.get(request);
  connect(reply_, &QNetworkReply::finished, this, &HttpCall::onFinished);
  connect(reply_, &QNetworkReply::downloadProgress, &idle_, qOverload<>(&QTimer::start));
  connect(reply_, &QNetworkReply::uploadProgress, &idle_, qOverload<>(&QTimer::start));
  idle_.start();
}

void HttpCall::onTimeout() {
  timedOut_ = true;
  if (reply_) reply_->abort();
}

void HttpCall::onFinished() {
  idle_.stop();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->deleteLater();
  if (timedOut_) return finish(std::nullopt, NetError::timedOut());
  if (const auto failure = transportFailureOf(*reply)) return finish(std::nullopt, *failure);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (isRedirect(status) && followRedirect(*reply, status)) return;
  const QByteArray body = reply->readAll();
  if (bodyCutShort(*reply, body.size())) return finish(std::nullopt, NetError::unknown());
  finish(replyData(body, reply->header(QNetworkRequest::ContentTypeHeader).toString()), {});
}

// False when the reply is the answer after all: a redirect status without a Location.
bool HttpCall::followRedirect(const QNetworkReply& reply, int status) {
  const QUrl location(QString::fromUtf8(reply.rawHeader("Location")));
  if (location.isEmpty() || !location.isValid()) return false;
  if (++redirects_ > HttpRequest::settings().maxRedirects) {
    finish(std::nullopt, NetError::unknown());
    return true;
  }
  outgoing_.url = outgoing_.url.resolved(location);
  // As browsers do: 303 always, and 301/302 after a POST, go on as a GET without the body.
  if (status == 303 || ((status == 301 || status == 302) && outgoing_.verb == "POST")) {
    outgoing_.verb = "GET";
    outgoing_.body.clear();
  }
  send();
  return true;
}

void HttpCall::finish(const std::optional<ReplyData>& data, const NetError& error) {
  Finished finished = std::move(finished_);
  deleteLater();
  if (finished) finished(data, error);
}

}  // namespace app
