#pragma once
// One HTTP exchange with its own network manager, redirects followed by hand so that the
// service's session headers never travel to another origin, and an idle limit that tells a
// time-out apart from other failures.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "http/HttpRequest.h"
#include "http/NetError.h"

namespace app {

class HttpCall : public QObject {
  Q_OBJECT
 public:
  using Finished = std::function<void(const std::optional<ReplyData>& data, const NetError& error)>;

  struct Outgoing {
    QByteArray verb;  // "POST" or "GET"
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    int timeoutMs = 20000;
    HeaderList extraHeaders;  // for firstUrl's origin only
  };

  // Deletes itself after calling finished once. Deleted with owner (null: the application
  // object) before that, it aborts the exchange and calls nothing.
  static void start(Outgoing outgoing, QObject* owner, Finished finished);
  ~HttpCall() override;

 private:
  HttpCall(Outgoing outgoing, Finished finished, QObject* owner);
  void send();
  void onFinished();
  void onTimeout();
  bool followRedirect(const QNetworkReply& reply, int status);
  void finish(const std::optional<ReplyData>& data, const NetError& error);

  Outgoing outgoing_;
  const QUrl firstUrl_;
  Finished finished_;
  QNetworkAccessManager manager_;
  QNetworkReply* reply_ = nullptr;
  QTimer idle_;
  int redirects_ = 0;
  bool timedOut_ = false;
};

}  // namespace app
